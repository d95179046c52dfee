#include "sub_error.h"

namespace tessaro {

QString SubError::code() const {
    switch (kind) {
    case Kind::http:
        return QStringLiteral("http");
    case Kind::network:
        return QStringLiteral("network");
    case Kind::blocked:
        return QStringLiteral("blocked");
    case Kind::empty:
        break;
    }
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
    case Kind::empty:
        break;
    }
    return QStringLiteral("В подписке нет серверов. Напишите в поддержку.");
}

QString SubError::addMessage() const {
    if (kind != Kind::network) return userMessage();
    return QStringLiteral("Сервер подписки не отвечает (") + description +
           QStringLiteral("). Проверьте интернет или включите VPN и попробуйте ещё раз.");
}

} // namespace tessaro
