/*
 * Turns a source argument into a server list. Text that starts with "links:" or contains "://"
 * goes to fetchSubscription with a fresh QSettingsStore; anything else is read through readTextArg
 * as a file or stdin and parsed by readBody. Both paths end in one Expected: an error prints its
 * addMessage and yields nothing, while a non-empty note goes to stderr before the servers are
 * returned.
 */
#include "source.h"

#include "command.h"

#include "net/subscription_fetch.h"
#include "platform/qsettings_store.h"

namespace tessaro::cli {

QCoro::Task<std::optional<ServerList>> loadSource(QString source) {
    std::optional<Expected<FetchedSub, SubError>> fetched;
    // A file path that happens to contain "://" is treated as remote.
    const bool remote = source.startsWith(QLatin1String("links:")) || source.contains(QLatin1String("://"));
    if (!remote) {
        const auto text = readTextArg(source);
        if (!text) co_return std::nullopt;
        fetched.emplace(readBody(*text));
    } else {
        QSettingsStore store;
        fetched.emplace(co_await fetchSubscription(source, store));
    }
    if (!*fetched) {
        err(fetched->error().addMessage());
        co_return std::nullopt;
    }
    if (!(*fetched)->note.isEmpty()) err((*fetched)->note);
    co_return std::move((*fetched)->servers);
}

} // namespace tessaro::cli
