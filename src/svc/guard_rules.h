#pragma once
// The firewall guard's ruleset as nft script text: what may leave the machine outside the tunnel
// while the VPN is meant to be on. Pure text; guard.h applies it.

#include "protocol/service_protocol.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tessaro::svc {

// Our one table. Nothing of ours touches any other.
inline constexpr const char *guardFamily = protocol::guard::tableFamily;
inline constexpr const char *guardTable = protocol::guard::tableName;

// An IPv4 address and TCP port the owner's latency probes may reach directly.
struct ProbeTarget {
    std::string address; // IPv4 literal, validated
    std::uint16_t port = 0;
    friend bool operator==(const ProbeTarget &, const ProbeTarget &) = default;
};

struct GuardRules {
    std::string tunInterface;      // the tunnel device: everything may go in
    uid_t coreUid = 0;             // the cores' account: may go anywhere
    std::optional<uid_t> ownerUid; // the application's user, for its probes
    std::vector<ProbeTarget> probeTargets;
};

// "a.b.c.d:port" with a canonical IPv4 literal and a port 1..65535; nullopt otherwise.
std::optional<ProbeTarget> parseProbeTarget(const std::string &text);

// One transaction that creates the table, or replaces an existing one whole (a leftover of a
// killed service included): never two copies, never a moment without rules.
std::string guardScript(const GuardRules &rules);

// One transaction that removes the table; succeeds whether or not it exists.
std::string guardRemovalScript();

} // namespace tessaro::svc
