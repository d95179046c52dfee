#pragma once
// The one shared record of the service. Every field is guarded by `lock`, except: `coreLogs` and
// `control` have their own locks, taken only briefly and never while waiting for `lock`; `stopsWaiting`
// counts the stops waiting for `lock`, so that a start or restart holding it gives way at its
// next poll.

#include "core_logs.h"
#include "guard.h"
#include "json_text.h"
#include "process.h"
#include "settings.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::svc {

using Clock = std::chrono::steady_clock;

// Present while the VPN is meant to be on.
struct CoreConfig {
    std::string xrayPath;
    std::string singboxPath;
    Json singboxDocument; // adjusted; each launch writes it with a fresh control secret
};

// The running sing-box and the secret of its control interface, for traffic readings.
struct ControlAccess {
    pid_t pid = -1;
    std::string secret;
};

struct ServiceState {
    explicit ServiceState(Settings s)
        : settings(std::move(s))
        , guard(settings.nft) {}

    const Settings settings;
    std::mutex lock;
    std::vector<CoreProcess> children; // in start order: Xray, then sing-box
    std::optional<CoreConfig> config;
    std::optional<Json> exitReport;
    std::uint64_t generation = 0; // +1 whenever the set of cores is replaced
    std::uint32_t respawns = 0;
    bool verified = false;
    std::deque<Clock::time_point> restartHistory;
    std::shared_ptr<CoreLogs> coreLogs = std::make_shared<CoreLogs>();
    std::atomic<int> stopsWaiting{0};
    std::mutex controlLock;
    std::optional<ControlAccess> control;
    Guard guard; // up from the start of a run until stop, failure or give-up
};

} // namespace tessaro::svc
