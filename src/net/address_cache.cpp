/*
 * Keeps one process-wide host-to-address map behind a mutex and recognises tunnel-issued addresses
 * by their text prefix; remember overwrites any earlier entry for a host, so lookup returns the
 * latest one.
 */
#include "address_cache.h"

#include <map>
#include <mutex>

namespace tessaro {

namespace {

std::mutex lock;
// A function-local static is built on first call, so the map exists before any caller uses it,
// whatever the static initialisation order.
std::map<std::string, std::string> &entries() {
    static std::map<std::string, std::string> map;
    return map;
}

} // namespace

bool isFakeAddress(const std::string &numeric) {
    return numeric.starts_with("198.18.") || numeric.starts_with("198.19.");
}

namespace addressCache {

void remember(const std::string &host, const std::string &numeric) {
    const std::lock_guard guard(lock);
    entries()[host] = numeric;
}

std::optional<std::string> lookup(const std::string &host) {
    const std::lock_guard guard(lock);
    const auto it = entries().find(host);
    if (it == entries().end()) return std::nullopt;
    return it->second;
}

} // namespace addressCache
} // namespace tessaro
