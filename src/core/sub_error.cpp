/*
 * Maps each subscription error kind to a fixed code string and to the Russian text the user sees.
 * The empty kind is handled after each switch, so it is also the result for any value the switch
 * does not list. The description is used by two paths: empty errors add it as the reason why no
 * servers were found, and network errors add it only in addMessage.
 */
#include "sub_error.h"

namespace tessaro {

const char *const kTooLargeMessage = "Подписка слишком большая";

QString SubError::code() const {
    switch (kind) {
    case Kind::http:
        return QStringLiteral("http");
    case Kind::network:
        return QStringLiteral("network");
    case Kind::blocked:
        return QStringLiteral("blocked");
    case Kind::tooLarge:
        return QStringLiteral("too_large");
    case Kind::empty:
        break;
    }
    // Only Kind::empty reaches this through the switch.
    return QStringLiteral("empty");
}

QString SubError::userMessage() const {
    switch (kind) {
    case Kind::http:
        return QStringLiteral("Не удалось получить подписку с сервера. Попробуйте позже.");
    case Kind::network:
        return QStringLiteral("Сервер подписки не отвечает. Проверьте интернет и попробуйте ещё раз.");
    case Kind::blocked:
        return QStringLiteral("Сервер отказал: подписка заблокирована или устройство удалено.");
    case Kind::tooLarge:
        return QString::fromUtf8(kTooLargeMessage);
    case Kind::empty:
        break;
    }
    // An empty error with a reason appends it, for example "…серверов: <reason>.". Without one,
    // the user is pointed to support.
    if (!description.isEmpty())
        return QStringLiteral("В подписке нет подходящих серверов: %1.").arg(description);
    return QStringLiteral("В подписке нет серверов. Напишите в поддержку.");
}

QString SubError::addMessage() const {
    // Only the network kind has a longer form. It puts the system's description in parentheses and
    // suggests turning on the VPN.
    if (kind != Kind::network) return userMessage();
    return QStringLiteral("Сервер подписки не отвечает (") + description +
           QStringLiteral("). Проверьте интернет или включите VPN и попробуйте ещё раз.");
}

} // namespace tessaro
