#pragma once
// Handshake probes run as non-blocking connects multiplexed with epoll on a few threads; host names
// are looked up on helper threads of each, all at once.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

struct ProbeTarget {
    std::string host;
    int port = 0;
};

// Threads used for `count` probes: one per 128, at most 8.
int probeThreads(std::size_t count);

// One result per target, in order. Each probe gets `timeoutMs` from its own connect; sockets are
// bound to `interfaceIndex` when it is not 0.
std::vector<std::optional<int>> probeAll(const std::vector<ProbeTarget> &targets, int timeoutMs,
                                         std::uint32_t interfaceIndex);

} // namespace tessaro
