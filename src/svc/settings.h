#pragma once
// The service's fixed values, and the few that tests (and only tests) override through the
// environment. The variables, read once at start-up:
//
//   TESSARO_SVC_SOCKET       the command socket (default /run/tessaro/svc.sock)
//   TESSARO_OWNER_UID        the user served besides root (the installer writes it into the unit;
//                            unset or not a number: root only)
//   TESSARO_CORE_USER        the system user the cores run as (default tessaro-core, created by
//                            the installer)
//   TESSARO_PROBE_ENDPOINTS  internet probe endpoints, tried in order: "ip:port=host,ip:port=host"
//                            (default 1.1.1.1:80=one.one.one.one,142.250.74.100:80=www.google.com)
//   TESSARO_RESOLVECTL       the DNS cache flush program, run as "<it> flush-caches" when it exists
//                            (default /usr/bin/resolvectl)
//   TESSARO_NFT              the nftables program the firewall guard is applied with
//                            (default /usr/sbin/nft)
//   TESSARO_VERIFY_WINDOW_MS the longest verification window after "start" (default 15000)
//   TESSARO_RESTART_WINDOW_MS the span in which 3 crash restarts are allowed (default 600000)
//   TESSARO_WATCHDOG_MS      watchdog timings "period,retry,backoff,cap" in milliseconds: period
//                            between probes, period after a failed probe, first back-off and the
//                            value the back-off is capped at before doubling
//                            (default 15000,5000,30000,300000)

#include "protocol/service_protocol.h"

#include <chrono>
#include <cstdint>
#include <linux/capability.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tessaro::svc {

using Millis = std::chrono::milliseconds;

inline constexpr const char *xrayName = "xray";
inline constexpr const char *singboxName = "sing-box";
inline constexpr std::uint16_t xrayPort = protocol::xraySocksPort;
inline constexpr std::uint16_t xrayHttpPort = protocol::xrayHttpPort;
inline constexpr std::uint16_t singboxControlPort = protocol::singboxControlPort;
inline constexpr std::chrono::seconds xrayWait{8};
inline constexpr std::chrono::seconds singboxWait{35};
inline constexpr std::chrono::seconds startBudget{45};
inline constexpr Millis exitMonitorPeriod{500};
inline constexpr std::size_t restartsAllowed = 3;
inline constexpr int watchdogFailuresBeforeRestart = 3;
inline constexpr std::chrono::seconds requestDeadline{15}; // for the whole request line
inline constexpr std::size_t maxRequestBytes = 1024 * 1024;
inline constexpr int maxConnections = 64; // the last one is kept for root
// Request lines parsed at once: a parse of a maximal line takes tens of MiB.
inline constexpr std::ptrdiff_t parsingSlots = 4;
inline constexpr std::size_t coreLogLines = 20;
// The name the service gives sing-box's tunnel device, so the firewall guard can let it through.
inline constexpr const char *tunInterface = "tessaro0";
inline constexpr std::size_t maxProbeTargets = 256;

// The ambient capabilities each core keeps under its unprivileged account. sing-box: the TUN
// device, addresses, routes, rules and marks (NET_ADMIN); and only while its document matches
// connections by program, the reading of every user's /proc/<pid>/fd that finds the program
// owning a connection (DAC_READ_SEARCH to list the folders, SYS_PTRACE to read the links).
// Matching by user id needs neither: the kernel's socket diagnostics tell the owner's uid to
// anyone. Xray needs none: binding to an interface is open to unprivileged sockets.
inline const std::vector<int> singboxCapabilities = {CAP_NET_ADMIN};
inline const std::vector<int> programMatchCapabilities = {CAP_DAC_READ_SEARCH, CAP_SYS_PTRACE};
inline const std::vector<int> xrayCapabilities = {};

struct ProbeEndpoint {
    std::string address; // IPv4 literal
    std::uint16_t port = 80;
    std::string host; // Host header
};

struct WatchdogTimes {
    Millis period{15000};
    Millis retry{5000};
    Millis backoff{30000};
    Millis backoffCap{300000};
};

struct Settings {
    std::string socketPath = protocol::serviceSocket;
    std::optional<uid_t> ownerUid;
    std::string coreUser = "tessaro-core";
    std::vector<ProbeEndpoint> probeEndpoints{{"1.1.1.1", 80, "one.one.one.one"},
                                              {"142.250.74.100", 80, "www.google.com"}};
    std::string resolvectl = "/usr/bin/resolvectl";
    std::string nft = "/usr/sbin/nft";
    Millis verifyWindow{15000};
    Millis restartWindow{600000};
    WatchdogTimes watchdog;

    static Settings fromEnvironment();
};

} // namespace tessaro::svc
