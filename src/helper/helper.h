#pragma once
// The application's side of the service: one JSON line each way over its Unix socket, and the
// privileged installation and removal of the service. Every operation blocks the calling thread
// (socket exchanges, the password dialog), so callers run them on the thread pool.

#include "admin_command.h"
#include "helper_error.h"

#include "protocol/service_protocol.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessaro::Helper {

// The service's command socket (protocol::serviceSocket, overridden by its variable in tests).
QString serviceSocketPath();

// Codes raised here besides the service's own error texts.
inline constexpr const char *kServiceMissing = "service_missing";
inline constexpr const char *kServiceTimeout = "service_timeout";
inline constexpr const char *kServiceBadReply = "service_bad_reply";
inline constexpr const char *kServiceError = "service_error";
inline constexpr const char *kServiceOutdated = "service_outdated";
inline constexpr const char *kCancelled = "cancelled";
inline constexpr const char *kInstallFailed = "install_failed";
// A core or database is nowhere to be found; the detail lists the file names, comma-separated.
inline constexpr const char *kCoresMissing = "cores_missing";

// Whether installing the service again can cure a failure with this code.
bool reinstallCures(const QString &code);

// The prompts. pkexec cannot carry a text of ours, so callers show them in our own window (the
// command line prints them) before the system's password dialog opens.
inline constexpr const char *kInstallPrompt =
    "Tessaro устанавливает помощника, который включает VPN. Это нужно один раз.";
inline constexpr const char *kRemovePrompt = "Tessaro удаляет помощника VPN и само приложение.";

// --- the exchange ---

// One request and its reply object ("ok": true); `timeoutSeconds` bounds each send and receive.
// Nothing is sent unless the socket's listener is root; otherwise "service_missing" with a detail
// naming the uid that holds it.
Expected<QJsonObject, HelperError> call(const QJsonObject &request, int timeoutSeconds);
// Succeeds when the service answers "ping" with the version this build carries.
HelperResult check();
// What a start asks of the service's firewall guard: keep blocking after the service gives up
// ("Блокировать интернет без VPN"), and the servers ("ip:port") the latency probes may reach.
struct GuardOptions {
    bool strict = false;
    QStringList probeTargets;
};
// Hands both core documents to the service (as JSON texts) and waits for the start outcome.
HelperResult start(const QJsonObject &xray, const QJsonObject &singbox, const GuardOptions &guard = {});
// The firewall guard's mode from "status" (protocol::guard: off, tunnel, strict, unavailable);
// absent when the service does not answer.
std::optional<QString> guardMode();
// The tunnel's byte totals as the service reads them from sing-box.
struct TrafficTotals {
    double down = 0;
    double up = 0;
    bool operator==(const TrafficTotals &) const = default;
};
// Absent when the tunnel is not running or on any failure.
std::optional<TrafficTotals> traffic();
// The service's exit report (keys "core", "code", "log"), taken out of it; absent when there is
// none or on any failure.
std::optional<QJsonObject> takeExit();
// The service version this build expects; set by the build from the one service version.
QString bundledVersion();
// Whether a "ping" reply reports `expected`; an empty expectation never matches.
bool versionMatches(const QJsonObject &pingReply, const QString &expected);

// --- installation and removal ---

// The system account the installer creates for the cores, the service's default core user;
// TESSARO_CORE_USER overrides it (tests).
inline constexpr const char *kCoreAccount = "tessaro-core";
QString coreAccount();

// The install script for the resources folder `resources` (R: bin/ and geo/ below it).
QString installScript(const QString &resources);
// The fixed removal script: the service and its unit.
QString uninstallScript();
// The removal script, plus the self-contained install folder when there is one.
QString removalScript(const std::optional<QString> &installFolder);
// Runs `script` as root through pkexec. "cancelled" when the password dialog was dismissed,
// "install_failed" for every other failure (including the script file that could not be written).
HelperResult runAsAdmin(const QString &script, AdminPurpose purpose = AdminPurpose::install);
// Installs or updates the service from the resources folder, then waits until it answers.
HelperResult install();
// Removes the service and, for a self-contained install, the application folder.
HelperResult uninstallEverything();

} // namespace tessaro::Helper
