// Switching the tunnel on and off, and watching it while it runs.

#include "app_model.h"

#include "core/core_config.h"
#include "core/format.h"
#include "core/site_pattern.h"
#include "helper/core_sources.h"
#include "helper/helper.h"
#include "helper/start_secrets.h"
#include "net/probes.h"
#include "net/subscription_fetch.h"
#include "platform/other_vpns.h"
#include "platform/paths.h"
#include "telegram/tg_proxy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

namespace tessaro {

using namespace std::chrono_literals;

namespace {

// Five toggles within 12 s of model time open the help sheet 700 ms later.
constexpr auto kToggleWindow = 12s;
constexpr int kTogglesForHelp = 5;
constexpr auto kHelpOfferDelay = 700ms;
// While connected, traffic is sampled every second and the service's exit report every 1.5 s.
constexpr auto kTrafficInterval = 1000ms;
constexpr auto kExitWatchInterval = 1500ms;
constexpr auto kPingAfterConnect = 1500ms;
// connect.log keeps the newest 200 lines; a core's last log line is cut to 140 characters in the
// error text.
constexpr int kLogLines = 200;
constexpr int kExitLineChars = 140;

// Shown for any failure that has no more specific text.
const QString kGenericFailure =
    QStringLiteral("Не удалось подключиться. Проверьте интернет и попробуйте ещё раз.");

// The error as the connection log writes it.
QString describe(const ConnectError &error) {
    // Log text for each kind of error: a helper code with its detail, an HTTP status or a network
    // description for subscription fetches, otherwise the error's own code or string.
    if (const auto *h = std::get_if<HelperError>(&error))
        return h->detail ? h->code + u' ' + *h->detail : h->code;
    if (const auto *s = std::get_if<SubError>(&error)) {
        switch (s->kind) {
        case SubError::Kind::http:
            return QStringLiteral("http %1").arg(s->status);
        case SubError::Kind::network:
            return QStringLiteral("network ") + s->description;
        default:
            return s->code();
        }
    }
    return std::get<QString>(error);
}

// Maps known helper codes to user-facing advice; unknown codes that name a core are shown raw, and
// all the rest get the generic text.
QString helperText(const HelperError &e) {
    const QString &code = e.code;
    if (code == QLatin1String(Helper::kServiceMissing) || code == QLatin1String(Helper::kServiceOutdated))
        return QStringLiteral(
            "Чтобы включать VPN, Tessaro ставит в систему своего помощника — один раз (и после "
            "крупных обновлений). Нажмите «Установить помощника» и введите пароль администратора.");
    if (code == QLatin1String(Helper::kCancelled) || code == QLatin1String(Helper::kInstallFailed))
        return QStringLiteral(
            "Без помощника VPN не включится. Нажмите «Установить помощника» и введите пароль "
            "администратора.");
    if (code == QLatin1String(Helper::kServiceTimeout) || code == QLatin1String(Helper::kServiceBadReply))
        return QStringLiteral(
            "Помощник Tessaro не отвечает. Нажмите «Установить помощника» — система спросит пароль и "
            "переустановит его.");
    if (code == QLatin1String(protocol::error::portBusy)) {
        // The port is taken from a detail beginning "port N ": for "port 1080 busy" the text names
        // 1080, and a missing detail leaves the number empty.
        static const QRegularExpression port(QStringLiteral("^port (\\d+) "));
        const QString number = port.match(e.detail.value_or(QString())).captured(1);
        return QStringLiteral("Порт %1 занят другой программой. Закройте её и нажмите кнопку ещё раз.")
            .arg(number);
    }
    if (code == QLatin1String(protocol::error::guardFailed))
        return QStringLiteral(
            "Не удалось включить защиту от утечек, поэтому VPN не включён. Выключите «Блокировать "
            "интернет без VPN» в настройках или напишите в поддержку.");
    if (code == QLatin1String(Helper::kCoresMissing))
        return Helper::missingCoresText(Helper::missingNames(e));
    if (code == QLatin1String(protocol::error::xrayNotStarted))
        return QStringLiteral("Ядро VPN не запустилось. Перезапустите приложение и попробуйте ещё раз.");
    if (code == QLatin1String("other_vpn"))
        return QStringLiteral("Сейчас включён другой VPN: «") + e.detail.value_or(QString()) +
               QStringLiteral(
                   "». Выключите его и нажмите кнопку ещё раз: два VPN одновременно мешают друг другу.");
    if (code == QLatin1String("server_unreachable"))
        return QStringLiteral(
            "Сервер не отвечает. Выберите другую страну в списке или попробуйте чуть позже.");
    if (code == QLatin1String(protocol::error::tunSlow))
        return QStringLiteral(
            "Система слишком долго создаёт сетевой адаптер VPN. Нажмите кнопку ещё раз; если "
            "повторится — перезагрузите компьютер.");
    if (code.contains(QLatin1String("sing-box")) || code.contains(QLatin1String("xray")))
        return QStringLiteral("Не удалось запустить VPN: ") + code;
    return kGenericFailure;
}

QString step(const QString &word, const QElapsedTimer &since) {
    return QStringLiteral("%1 %2мс").arg(word).arg(since.elapsed());
}

} // namespace

QString errorText(const ConnectError &error) {
    // Subscription errors carry their own message, helper errors go through helperText, and a
    // plain string error gets the generic text.
    if (const auto *s = std::get_if<SubError>(&error)) return s->userMessage();
    if (const auto *h = std::get_if<HelperError>(&error)) return helperText(*h);
    return kGenericFailure;
}

bool AppModel::helperCanFix() const {
    // Whether reinstalling the helper is offered depends only on the code of the last failure.
    return Helper::reinstallCures(vpnErrorCode_);
}

// ---- toggling ----

QCoro::Task<> AppModel::toggle() {
    // A press during connecting is ignored; a blocked internet counts as on, so the press removes
    // the guard instead of connecting again.
    if (vpnState_ == VpnState::Connecting) co_return;
    noteToggle();
    if (vpnState_ == VpnState::On || internetBlocked_)
        co_await disconnect();
    else
        co_await connect();
}

void AppModel::noteToggle() {
    const QDateTime now = clock_.now();
    toggles_ << now;
    const qint64 window = std::chrono::milliseconds(kToggleWindow).count();
    // Keeps only toggles from the last 12 s: with presses at 0, 3, 6, 9 and 11 s the fifth makes
    // five and opens the sheet, while a fifth at 13 s drops the one at 0 s and leaves four.
    toggles_.removeIf([&](const QDateTime &t) { return t.msecsTo(now) > window; });
    if (toggles_.size() < kTogglesForHelp) return;
    // Cleared so the next offer needs five fresh toggles.
    toggles_.clear();
    QTimer::singleShot(clock_.real(kHelpOfferDelay), this, [this] {
        setModal(ModalSheet{Modal::OfferHelp, {}});
    });
}

// ---- connecting ----

QCoro::Task<> AppModel::connect() {
    const auto sub = currentSub();
    // Nothing happens without a current subscription; a demonstration only fakes a 1.5 s start.
    if (!sub) co_return;
    if (isDemo_) {
        setVpnState(VpnState::Connecting);
        co_await sleep(1500ms);
        setVpnState(VpnState::On);
        assign(connectedAt_, clock_.now(), &AppModel::connectedAtChanged);
        co_return;
    }
    setVpnState(VpnState::Connecting);
    setInternetBlocked(false); // a start replaces the guard, a failed one removes it
    assign(vpnError_, QString(), &AppModel::vpnErrorChanged);
    assign(vpnErrorCode_, QString(), &AppModel::vpnErrorCodeChanged);
    QElapsedTimer t0;
    t0.start();
    QStringList steps;
    const QString source = sub->sub;
    // The server this attempt runs on; the list may be emptied or the choice changed while it waits.
    ServerPtr server;
    // startTunnel fills in server once it is chosen, so the success log names the server this
    // attempt used even if the choice changes later.
    const std::optional<ConnectError> failed = co_await startTunnel(source, server, steps, t0);
    if (failed) {
        steps << QStringLiteral("ошибка %1 %2мс").arg(describe(*failed)).arg(t0.elapsed());
        connectLog(QStringLiteral("FAIL: ") + steps.join(QStringLiteral(", ")));
        // The service is stopped after every failure, so no half-started core or guard stays
        // behind.
        co_await stopService();
        const auto *helperError = std::get_if<HelperError>(&*failed);
        // Switched off from elsewhere while starting: the service has stopped, nothing failed.
        if (helperError && helperError->code == QLatin1String(protocol::error::stopped)) {
            setVpnState(VpnState::Off);
            co_return;
        }
        setVpnState(VpnState::Error);
        // Rescans the cores so their status shows what is missing.
        if (helperError && helperError->code == QLatin1String(Helper::kCoresMissing)) refreshCores();
        assign(vpnErrorCode_, helperError ? helperError->code : QString(), &AppModel::vpnErrorCodeChanged);
        assign(vpnError_, errorText(*failed), &AppModel::vpnErrorChanged);
        co_return;
    }
    steps << step(QStringLiteral("служба"), t0);
    connectLog(QStringLiteral("OK ") + server->name + QStringLiteral(": ") +
               steps.join(QStringLiteral(", ")));
    // The state turns On, and the traffic and exit watchers start, only after the guard mode is
    // logged.
    co_await logGuardMode();
    setVpnState(VpnState::On);
    assign(connectedAt_, clock_.now(), &AppModel::connectedAtChanged);
    startTraffic();
    startExitWatch();
    // The first ping waits 1.5 s of model time and is skipped if the app is shutting down.
    spawn(pingAfterConnect());
}

QCoro::Task<> AppModel::pingAfterConnect() {
    co_await sleep(kPingAfterConnect);
    if (!stopping_) co_await measurePing();
}

// Service calls block, so each runs in the thread pool. The futures are made outside the awaits:
// temporaries inside a co_await expression are not safe with every compiler this code meets.
QCoro::Task<std::optional<ConnectError>> AppModel::startTunnel(QString source, ServerPtr &chosen,
                                                               QStringList &steps, QElapsedTimer &t0) {
    // The server list, downloaded unless it is already here for this source.
    if (servers_.isEmpty() || serversFor_ != source) {
        // The list is cached per source in serversFor_, so reconnecting to the same subscription
        // skips the download while a different source fetches again.
        auto fetched = co_await held(fetchConfigs(source, store_));
        if (!fetched) co_return ConnectError(fetched.error());
        setServers(*fetched);
        serversFor_ = source;
    }
    // The server is chosen only after the list is in place; no choice fails as an empty
    // subscription.
    const ServerPtr server = chosenServer();
    if (!server) co_return ConnectError(SubError::empty());
    chosen = server;

    // Resolved meanwhile: the servers the probes may still reach past the firewall guard.
    QFuture<QStringList> probing = QtConcurrent::run(&probeTargets, servers_);
    QFuture<QStringList> othersRun = QtConcurrent::run(&AppModel::otherVPNs);
    const QStringList others = co_await held(othersRun);
    if (!others.isEmpty())
        co_return ConnectError(HelperError{QStringLiteral("other_vpn"), others.join(u", ")});

    // Addresses that must not go into the tunnel: the direct sites and the server itself.
    QStringList bypass, siteNames, hosts, hostNames;
    for (const auto &site : settings_.directSites)
        if (!isIPv4Site(site)) siteNames << site;
    if (!siteNames.isEmpty()) bypass = co_await held(resolveIPv4(siteNames));
    for (const auto &e : server->endpoints())
        if (!hosts.contains(e.host)) hosts << e.host;
    for (const auto &h : hosts)
        (isIPv4Site(h) ? bypass : hostNames) << h;
    if (!hostNames.isEmpty()) {
        const QStringList resolved = co_await held(resolveIPv4(hostNames));
        bypass << resolved;
    }

    QJsonObject xray = buildXray(server->json, settings_.directSites);
    QJsonObject singbox =
        buildSingbox(settings_, bypass, DirectSenders{Helper::coreAccount(), tg_->running()});
    Helper::addStartSecrets(xray, singbox);

    QFuture<HelperResult> checkRun = QtConcurrent::run(&Helper::check);
    const HelperResult checked = co_await held(checkRun);
    if (!checked) {
        const QString &code = checked.error().code;
        // Only a missing or outdated helper leads to installation; any other failed check ends the
        // attempt.
        if (code != QLatin1String(Helper::kServiceMissing) && code != QLatin1String(Helper::kServiceOutdated))
            co_return ConnectError(checked.error());
        // Without the cores the installation cannot succeed: say what is missing before any password.
        QFuture<Helper::CoreSources> sourcesRun = QtConcurrent::run([] { return Helper::findCoreSources(); });
        const Helper::CoreSources sources = co_await held(sourcesRun);
        if (!sources.missing.isEmpty()) co_return ConnectError(Helper::coresMissing(sources.missing));
        toast(QStringLiteral("Система спросит пароль — это нужно один раз, чтобы Tessaro мог включать VPN"));
        // announced is kept until the attempt returns, so it spans the password prompt and the
        // install.
        const auto announced = announceAdmin(Helper::kInstallPrompt);
        QFuture<HelperResult> installRun = QtConcurrent::run(&Helper::install);
        const HelperResult installed = co_await held(installRun);
        if (!installed) co_return ConnectError(installed.error());
    }
    const QStringList probes = co_await held(probing);
    const Helper::GuardOptions guard{blockWithoutVpn_, probes};
    // strictRun_ records the guard mode this run was started with.
    strictRun_ = guard.strict;
    steps << step(QStringLiteral("подготовка"), t0);
    QFuture<HelperResult> startRun = QtConcurrent::run(&Helper::start, xray, singbox, guard);
    const HelperResult started = co_await held(startRun);
    if (!started) co_return ConnectError(started.error());
    co_return std::nullopt;
}

QCoro::Task<> AppModel::disconnect() {
    // Every disconnect bumps this counter, which reconnectIfOn reads to notice a disconnect it did
    // not start.
    ++disconnects_;
    if (isDemo_) {
        setVpnState(VpnState::Off);
        co_return;
    }
    // The traffic and exit watchers stop before the cores, so neither samples nor reports on a
    // tunnel being taken down.
    stopTraffic();
    delete exitTimer_.data();
    const HelperResult stopped = co_await stopCores();
    // "Off" only once the service has said so (a service that is not there runs nothing); else the
    // tunnel may still run, and the state says what went wrong.
    if (stopped || stopped.error().code == QLatin1String(Helper::kServiceMissing)) {
        setVpnState(VpnState::Off);
        if (internetBlocked_) connectLog(QStringLiteral("защита снята: VPN выключен"));
        setInternetBlocked(false);
        co_return;
    }
    setVpnState(VpnState::Error);
    assign(vpnErrorCode_, stopped.error().code, &AppModel::vpnErrorCodeChanged);
    assign(vpnError_, helperText(stopped.error()), &AppModel::vpnErrorChanged);
}

QCoro::Task<> AppModel::reconnectIfOn() {
    if (vpnState_ != VpnState::On) co_return;
    // The state reads "on" until the service has stopped, so the user may switch off meanwhile:
    // then the tunnel stays down.
    const quint64 mine = disconnects_ + 1;
    co_await disconnect();
    if (disconnects_ != mine) co_return;
    co_await connect();
}

QCoro::Task<> AppModel::installHelper() {
    if (isDemo_) {
        co_await connect();
        co_return;
    }
    auto announced = announceAdmin(Helper::kInstallPrompt);
    QFuture<HelperResult> installRun = QtConcurrent::run(&Helper::install);
    const HelperResult installed = co_await held(installRun);
    // The administrator notice ends as soon as the install returns, before any toast or reconnect.
    announced.reset();
    // Missing cores show as a connection error; a cancelled prompt and other failures only raise a
    // toast.
    if (!installed && installed.error().code == QLatin1String(Helper::kCoresMissing)) {
        setVpnState(VpnState::Error);
        assign(vpnErrorCode_, installed.error().code, &AppModel::vpnErrorCodeChanged);
        assign(vpnError_, errorText(installed.error()), &AppModel::vpnErrorChanged);
    } else if (installed) {
        toast(QStringLiteral("Помощник установлен — подключаемся"));
        setVpnState(VpnState::Off);
        co_await connect();
    } else if (installed.error().code == QLatin1String(Helper::kCancelled)) {
        toast(QStringLiteral("Установка отменена — без пароля администратора VPN включить нельзя"));
    } else {
        toast(QStringLiteral("Не получилось — напишите в поддержку"));
    }
}

// ---- while connected ----

void AppModel::stopTraffic() {
    delete trafficTimer_.data();
    // Forgetting the last totals keeps the next rate from spanning the time spent stopped; the
    // shown figures reset to zero.
    lastTotals_.reset();
    assign(down_, 0.0, &AppModel::downChanged);
    assign(up_, 0.0, &AppModel::upChanged);
    assign(total_, 0.0, &AppModel::totalChanged);
}

void AppModel::startTraffic() {
    stopTraffic();
    trafficTimer_ = repeat(kTrafficInterval, [this] { spawn(sampleTraffic()); });
}

QCoro::Task<> AppModel::sampleTraffic() {
    QFuture<std::optional<Helper::TrafficTotals>> reading = QtConcurrent::run(&Helper::traffic);
    const auto totals = co_await held(reading);
    // A reading that arrives after the traffic timer was deleted is dropped.
    if (!totals || !trafficTimer_) co_return;
    const QDateTime now = clock_.now();
    if (lastTotals_) {
        // The rate is the byte difference over elapsed seconds, with the interval floored at 0.5 s
        // and the rate never negative: going from 1,000,000 to 3,000,000 bytes down in 1000 ms
        // gives 2,000,000 per second. The first sample only sets the total.
        const double dt = std::max(0.5, double(lastTotals_->at.msecsTo(now)) / 1000.0);
        assign(down_, std::max(0.0, (totals->down - lastTotals_->down) / dt), &AppModel::downChanged);
        assign(up_, std::max(0.0, (totals->up - lastTotals_->up) / dt), &AppModel::upChanged);
    }
    assign(total_, totals->down + totals->up, &AppModel::totalChanged);
    lastTotals_ = Totals{totals->down, totals->up, now};
}

void AppModel::startExitWatch() {
    delete exitTimer_.data();
    exitTimer_ = repeat(kExitWatchInterval, [this] { spawn(checkExit()); });
}

QCoro::Task<> AppModel::checkExit() {
    if (vpnState_ != VpnState::On) co_return;
    QFuture<std::optional<QJsonObject>> exitRun = QtConcurrent::run(&Helper::takeExit);
    const auto report = co_await held(exitRun);
    // The state is checked again after the await, since a disconnect may have happened meanwhile;
    // without a report there is nothing to act on.
    if (!report || vpnState_ != VpnState::On) co_return;
    stopTraffic();
    delete exitTimer_.data();
    setVpnState(VpnState::Error);
    tunnelGaveUp();
    const QJsonValue core = report->value(QLatin1String("core"));
    // The error text names the core, or "ядро" when the report gives none, followed by its last
    // non-empty log line cut to 140 characters.
    const QStringList lines = report->value(QLatin1String("log")).toString().split(u'\n', Qt::SkipEmptyParts);
    const QString last = lines.isEmpty() ? QString() : lines.last();
    assign(vpnError_,
           QStringLiteral("VPN остановился (") +
               (core.isString() ? core.toString() : QStringLiteral("ядро")) + QStringLiteral("). ") +
               leftCharacters(last, kExitLineChars),
           &AppModel::vpnErrorChanged);
}

// ---- system and log ----

QStringList AppModel::otherVPNs() {
    return tessaro::otherVPNs();
}

QString AppModel::connectLogPath() {
    return paths::logsDir() + QStringLiteral("/connect.log");
}

void AppModel::connectLog(const QString &text) {
    // Rewrites the whole log each time: it reads the existing lines (none if the file is
    // unreadable), appends a line stamped with UTC wall-clock time, keeps the newest 200, and
    // replaces the file atomically through QSaveFile.
    paths::makeLogsDir();
    const QString path = connectLogPath();
    QStringList lines;
    if (QFile file(path); file.open(QIODevice::ReadOnly))
        lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    lines << QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + u' ' + text;
    if (lines.size() > kLogLines) lines = lines.mid(lines.size() - kLogLines);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write((lines.join(u'\n') + u'\n').toUtf8());
    // Owner-only permissions are set only after a successful commit.
    if (out.commit()) QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace tessaro
