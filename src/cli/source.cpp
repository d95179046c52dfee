#include "source.h"

#include "command.h"

#include "core/subscription.h"
#include "net/subscription_fetch.h"

namespace tessaro::cli {

QCoro::Task<std::optional<ServerList>> loadSource(QString source) {
    std::optional<Expected<ServerList, SubError>> servers;
    const bool fetched = source.startsWith(QLatin1String("links:")) || source.contains(QLatin1String("://"));
    if (!fetched) {
        const auto text = readTextArg(source);
        if (!text) co_return std::nullopt;
        servers.emplace(parseSubscription(*text));
    } else {
        servers.emplace(co_await fetchConfigs(source));
    }
    if (!*servers) {
        err(servers->error().addMessage());
        co_return std::nullopt;
    }
    co_return std::move(*servers).value();
}

} // namespace tessaro::cli
