// Commands that use the network: latency of a subscription's servers and the update check.

#include "command.h"
#include "source.h"

#include "core/json_util.h"
#include "net/probes.h"
#include "net/updater.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tessaro::cli {
namespace {

// Latencies are paired with servers by index: latencies[i] belongs to (*servers)[i]. A missing
// value becomes null in the JSON and "нет ответа" in the text. The exit is 0 even when no server
// answered.
QCoro::Task<int> ping(const Args &args) {
    const auto servers = co_await loadSource(args.positional.first());
    if (!servers) co_return exitSubscription;
    const auto latencies = co_await pingServers(*servers);
    if (args.flag(QStringLiteral("json"))) {
        QJsonArray array;
        for (qsizetype i = 0; i < servers->size(); ++i)
            array.append(QJsonObject{{"name", (*servers)[i]->name},
                                     {"ms", latencies[i] ? QJsonValue(*latencies[i]) : QJsonValue()}});
        out(jsonString(array));
        co_return exitOk;
    }
    for (qsizetype i = 0; i < servers->size(); ++i)
        out(QStringLiteral("%1  %2").arg(latencies[i] ? QStringLiteral("%1 мс").arg(*latencies[i])
                                                      : QStringLiteral("нет ответа"),
                                         (*servers)[i]->name));
    co_return exitOk;
}

// --check prints the offered version; --install also runs the update, as the window's update button
// does: a self-contained folder is replaced once this process has ended.
QCoro::Task<int> update(const Args &args) {
    const bool install = args.flag(QStringLiteral("install"));
    // Comparing the two flags rejects both the case where both are given and the case where
    // neither is.
    if (args.flag(QStringLiteral("check")) == install) {
        err(QStringLiteral("usage: tessaroctl update --check|--install"));
        co_return exitUsage;
    }
    // There are three outcomes. A failed check gives exitService; no newer version prints
    // kUpToDate; otherwise the version is printed, and with --install the update runs next.
    const UpdateCheck checked = co_await Updater::check();
    if (!checked) {
        err(QString::fromUtf8(kUpdateCheckFailed));
        co_return exitService;
    }
    const std::optional<UpdateInfo> &info = *checked;
    if (!info) {
        out(QString::fromUtf8(kUpToDate));
        co_return exitOk;
    }
    out(info->version);
    if (!install) co_return exitOk;
    // Each progress text from the installer is printed as it comes. A returned message means the
    // install failed.
    const auto failure = co_await Updater::install(*info, [](const QString &text) { out(text); });
    if (failure) {
        err(*failure);
        co_return exitService;
    }
    co_return exitOk;
}

// Both commands take no positional arguments for update and exactly one for ping. The options are
// flags only.
const Registration registration{
    {"ping",
     "ping SOURCE [--json]",
     "latency of every server of a subscription (file, -, links: text or URL); JSON with --json",
     {},
     {"json"},
     1,
     1,
     ping},
    {"update",
     "update --check|--install",
     "the newer version the website offers, if any; --install also installs it (self-contained folder only)",
     {},
     {"check", "install"},
     0,
     0,
     update},
};

} // namespace
} // namespace tessaro::cli
