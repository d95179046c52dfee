// The application's side of the service's firewall guard: the strict setting, the blocked state
// and the guard's entries in the connection log.

#include "app_model.h"

#include "helper/helper.h"
#include "keys.h"

#include <QtConcurrent>

#include <QCoro/QCoroFuture>

namespace tessaro {

void AppModel::setBlockWithoutVpn(bool on) {
    assign(blockWithoutVpn_, on, &AppModel::blockWithoutVpnChanged);
    // Demonstration mode changes the value shown but never writes it to the settings store.
    if (!isDemo_) storeBool(keys::blockWithoutVpn, on);
}

void AppModel::setInternetBlocked(bool on) {
    assign(internetBlocked_, on, &AppModel::internetBlockedChanged);
}

QCoro::Task<> AppModel::logGuardMode() {
    // The helper query runs on a worker thread so the wait does not block the event loop; the
    // coroutine resumes when the future finishes.
    QFuture<std::optional<QString>> asking = QtConcurrent::run(&Helper::guardMode);
    const std::optional<QString> mode = co_await asking;
    // No answer means nothing is logged; a mode other than the three known ones is ignored as
    // well.
    if (!mode) co_return;
    if (*mode == QLatin1String(protocol::guard::unavailable))
        connectLog(QStringLiteral("защита недоступна: nftables не работает, VPN включён без неё"));
    else if (*mode == QLatin1String(protocol::guard::strict))
        connectLog(QStringLiteral("защита включена: интернет без VPN заблокирован"));
    else if (*mode == QLatin1String(protocol::guard::tunnel))
        connectLog(QStringLiteral("защита включена"));
}

void AppModel::tunnelGaveUp() {
    // strictRun_ decides the outcome: only a strict run marks the internet blocked, otherwise the
    // log says the guard was lifted.
    if (strictRun_) {
        connectLog(QStringLiteral("VPN остановился; защита держит интернет закрытым до выключения VPN"));
        setInternetBlocked(true);
    } else {
        connectLog(QStringLiteral("VPN остановился; защита снята"));
    }
}

} // namespace tessaro
