// The service from the command line: its replies, and the privileged install and removal flows.
// Blocking calls are fine here; the application runs the same operations on its thread pool.

#include "command.h"

#include "core/json_util.h"
#include "helper/helper.h"
#include "telegram/autostart.h"

namespace tessaro::cli {
namespace {

constexpr int kStatusTimeout = 3;
constexpr int kStopTimeout = 8;
constexpr int kTakeExitTimeout = 3;

int failed(const HelperError &e) {
    err(QStringLiteral("tessaroctl: %1").arg(e.detail ? e.code + QLatin1Char(' ') + *e.detail : e.code));
    return exitService;
}

// Prints the service's reply to one command.
int exchange(const char *cmd, int timeoutSeconds) {
    const auto reply = Helper::call({{"cmd", cmd}}, timeoutSeconds);
    if (!reply) return failed(reply.error());
    out(jsonString(*reply));
    return exitOk;
}

QCoro::Task<int> ping(const Args &) {
    // The version check the application makes, besides the reply itself.
    const auto reply = Helper::call({{"cmd", "ping"}}, kStatusTimeout);
    if (!reply) co_return failed(reply.error());
    out(jsonString(*reply));
    if (!Helper::versionMatches(*reply, Helper::bundledVersion())) {
        err(QStringLiteral("tessaroctl: %1 (this build expects %2)")
                .arg(QLatin1String(Helper::kServiceOutdated), Helper::bundledVersion()));
        co_return exitService;
    }
    co_return exitOk;
}

QCoro::Task<int> status(const Args &) {
    co_return exchange("status", kStatusTimeout);
}
QCoro::Task<int> stop(const Args &) {
    co_return exchange("stop", kStopTimeout);
}
QCoro::Task<int> takeExit(const Args &) {
    co_return exchange("take_exit", kTakeExitTimeout);
}

QCoro::Task<int> install(const Args &) {
    out(QString::fromUtf8(Helper::kInstallPrompt));
    const auto done = Helper::install();
    if (!done) co_return failed(done.error());
    out(QStringLiteral("installed; the service answers"));
    co_return exitOk;
}

QCoro::Task<int> uninstall(const Args &) {
    out(QString::fromUtf8(Helper::kRemovePrompt));
    const auto done = Helper::uninstallEverything();
    if (!done) co_return failed(done.error());
    // As the application does after a removal: nothing starts at login any more.
    Autostart::set(false);
    out(QStringLiteral("removed"));
    co_return exitOk;
}

const Registration registration{
    {"svc ping",
     "svc ping",
     "ask the service for its version (fails when it is not the one this build expects)",
     {},
     {},
     0,
     0,
     ping},
    {"svc status",
     "svc status",
     "the service's run state, restart count and firewall guard mode (JSON)",
     {},
     {},
     0,
     0,
     status},
    {"svc stop", "svc stop", "stop the tunnel", {}, {}, 0, 0, stop},
    {"svc take-exit",
     "svc take-exit",
     "take the service's report of cores that kept crashing (JSON)",
     {},
     {},
     0,
     0,
     takeExit},
    {"svc install",
     "svc install",
     "install or update the service from the resources folder (asks for the administrator password)",
     {},
     {},
     0,
     0,
     install},
    {"svc uninstall",
     "svc uninstall",
     "remove the service and a self-contained install folder (asks for the administrator password)",
     {},
     {},
     0,
     0,
     uninstall},
};

} // namespace
} // namespace tessaro::cli
