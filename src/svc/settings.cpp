/*
 * Builds Settings from defaults, then applies each TESSARO environment variable that is set and
 * parses. A malformed value leaves the default in place, except TESSARO_OWNER_UID, which becomes
 * nullopt. TESSARO_RESOLVECTL is taken even when empty.
 */
#include "settings.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace tessaro::svc {
namespace {

// The whole text must parse: "", "12x" and " 12" fail, and so does "70000" for a 16-bit type,
// since from_chars reports the overflow.
template <class T> std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Separators give empty parts where nothing lies between them: "a,,b" gives "a", "", "b", and ""
// gives one empty part.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(sep, start);
        // When no separator is left, `at` is npos and substr clamps, so the rest of the text
        // becomes the last part.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// "ip:port=host,..."; nullopt when any entry is malformed.
std::optional<std::vector<ProbeEndpoint>> parseProbeEndpoints(std::string_view text) {
    std::vector<ProbeEndpoint> endpoints;
    for (std::string_view entry : split(text, ',')) {
        const std::size_t eq = entry.find('=');
        // The last colon before "=" splits address from port, so "::1:443=h" gives address "::1",
        // port 443, host "h"; an empty entry, such as one after a trailing comma, rejects the
        // whole list.
        const std::size_t colon = entry.substr(0, eq).rfind(':');
        if (eq == std::string_view::npos || colon == std::string_view::npos) return std::nullopt;
        const auto port = number<std::uint16_t>(entry.substr(colon + 1, eq - colon - 1));
        if (!port) return std::nullopt;
        endpoints.push_back({std::string(entry.substr(0, colon)), *port, std::string(entry.substr(eq + 1))});
    }
    return endpoints;
}

std::optional<WatchdogTimes> watchdogTimes(std::string_view text) {
    const auto parts = split(text, ',');
    // Exactly four non-negative millisecond counts, in the order of WatchdogTimes' members; any
    // other count of parts keeps the default.
    if (parts.size() != 4) return std::nullopt;
    Millis values[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto ms = number<std::int64_t>(parts[i]);
        if (!ms || *ms < 0) return std::nullopt;
        values[i] = Millis(*ms);
    }
    return WatchdogTimes{values[0], values[1], values[2], values[3]};
}

std::optional<std::string_view> env(const char *name) {
    const char *value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

} // namespace

Settings Settings::fromEnvironment() {
    Settings s;
    if (auto v = env(protocol::serviceSocketEnv); v && !v->empty()) s.socketPath = std::string(*v);
    if (auto v = env("TESSARO_CORE_USER"); v && !v->empty()) s.coreUser = std::string(*v);
    if (auto v = env("TESSARO_OWNER_UID")) s.ownerUid = number<uid_t>(*v);
    // The list is parsed twice, once to test it and once to store it; a list with any bad entry
    // keeps the default endpoints.
    if (auto v = env("TESSARO_PROBE_ENDPOINTS"); v && parseProbeEndpoints(*v))
        s.probeEndpoints = *parseProbeEndpoints(*v);
    if (auto v = env("TESSARO_RESOLVECTL")) s.resolvectl = std::string(*v);
    if (auto v = env("TESSARO_NFT"); v && !v->empty()) s.nft = std::string(*v);
    // Any value that parses as a 64-bit integer is taken as the window in milliseconds.
    if (auto v = env("TESSARO_VERIFY_WINDOW_MS"); v && number<std::int64_t>(*v))
        s.verifyWindow = Millis(*number<std::int64_t>(*v));
    if (auto v = env("TESSARO_RESTART_WINDOW_MS"); v && number<std::int64_t>(*v))
        s.restartWindow = Millis(*number<std::int64_t>(*v));
    if (auto v = env("TESSARO_WATCHDOG_MS"); v && watchdogTimes(*v)) s.watchdog = *watchdogTimes(*v);
    return s;
}

} // namespace tessaro::svc
