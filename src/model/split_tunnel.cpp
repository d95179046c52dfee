// The split-tunnel lists (programs and sites that bypass the VPN) and removing the product.

#include "app_model.h"

#include "helper/helper.h"
#include "telegram/autostart.h"
#include "telegram/tg_proxy.h"

#include <QFileInfo>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace tessaro {
namespace {

// Pairs an executable name with the label shown in its place; lookups ignore case.
struct KnownApp {
    const char *name; // executable file name
    const char *label;
};

const KnownApp kKnownApps[] = {
    {"yandex-browser", "Яндекс Браузер"}, {"steam", "Steam и игры"},
    {"Battle.net", "Battle.net и игры"},  {"teamspeak3", "TeamSpeak"},
    {"telegram-desktop", "Telegram"},     {"qbittorrent", "qBittorrent"},
};

// This application's own executables are never offered.
const QStringList kOwnPrograms = {QStringLiteral("tessaro"), QStringLiteral("tessaroctl")};

bool containsNoCase(const QStringList &list, const QString &name) {
    return list.contains(name, Qt::CaseInsensitive);
}

} // namespace

// Searches kKnownApps in order, ignoring case, so "STEAM" finds the steam entry's label; an
// unknown name gives nullopt.
std::optional<QString> appLabel(const QString &name) {
    for (const auto &app : kKnownApps)
        if (name.compare(QLatin1String(app.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(app.label);
    return std::nullopt;
}

QStringList wellKnownPrograms() {
    QStringList names;
    for (const auto &app : kKnownApps)
        names << QString::fromLatin1(app.name);
    return names;
}

// The shown name is chosen in this order: the well-known label, then the installed desktop entry's
// name, then the executable itself.
QString AppModel::programName(const QString &executable) const {
    if (const auto label = appLabel(executable)) return *label;
    if (const DesktopApp *entry = programs_->entry(executable)) return entry->name;
    return executable;
}

QCoro::Task<> AppModel::addApps(QStringList paths) {
    bool added = false;
    for (const QString &path : paths) {
        QString name = QFileInfo(path).fileName();
        if (name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) name.chop(4);
        if (name.isEmpty() || containsNoCase(settings_.excludedApps, name)) continue;
        Settings next = settings_;
        next.excludedApps << name;
        setSettings(next);
        added = true;
    }
    if (added) co_await reconnectIfOn();
}

QCoro::Task<> AppModel::remove(QString app) {
    Settings next = settings_;
    next.excludedApps.removeAll(app);
    setSettings(next);
    co_await reconnectIfOn();
}

// Returns the message to show on failure and nullopt on success. The duplicate check compares
// normalized forms, so two spellings that normalize alike count as one.
QCoro::Task<std::optional<QString>> AppModel::addSite(QString text) {
    const auto site = normalizeSite(text);
    if (!site) co_return QString::fromUtf8(kNotASiteMessage);
    if (settings_.directSites.contains(*site)) co_return QStringLiteral("Уже в списке");
    Settings next = settings_;
    next.directSites << *site;
    setSettings(next);
    co_await reconnectIfOn();
    co_return std::nullopt;
}

QCoro::Task<> AppModel::removeSite(QString site) {
    Settings next = settings_;
    next.directSites.removeAll(site);
    setSettings(next);
    co_await reconnectIfOn();
}

// Leaves out this application's own executables and the programs already excluded. It keeps the
// first spelling of names that differ only in case and sorts the result ignoring case.
QStringList AppModel::runningApps() const {
    QStringList names;
    for (const QString &name : programs_->running()) {
        if (containsNoCase(kOwnPrograms, name) || containsNoCase(settings_.excludedApps, name)) continue;
        if (!containsNoCase(names, name)) names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return names;
}

QCoro::Task<> AppModel::uninstall() {
    if (isDemo_) {
        toast(QString::fromUtf8(kDemoOffline));
        co_return;
    }
    // The tunnel is brought down and the Telegram proxy stopped before the removal starts.
    if (vpnState_ == VpnState::On) co_await disconnect();
    tg_->stop();
    // The prompt stays shown while announced holds its deleter; reset() after the await clears it,
    // whether the removal succeeded or not.
    auto announced = announceAdmin(Helper::kRemovePrompt);
    // The removal runs on the thread pool, and the coroutine awaits its future, so the interface
    // thread is not blocked.
    QFuture<HelperResult> removal = QtConcurrent::run(&Helper::uninstallEverything);
    const HelperResult removed = co_await held(removal);
    announced.reset();
    if (removed) {
        Autostart::set(false);
        emit quitRequested();
    } else if (removed.error().code == QLatin1String(Helper::kCancelled)) {
        toast(QStringLiteral("Удаление отменено"));
    } else {
        toast(QStringLiteral("Не удалось удалить — удалите Tessaro через менеджер пакетов или вручную"));
    }
}

} // namespace tessaro
