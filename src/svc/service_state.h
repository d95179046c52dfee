#pragma once
// The one shared record of the service. Every field is guarded by `lock`; `coreLogs` has its own
// lock, taken only briefly and never while waiting for `lock`.

#include "core_logs.h"
#include "guard.h"
#include "json_text.h"
#include "process.h"
#include "settings.h"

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
    Guard guard; // up from the start of a run until stop, failure or give-up
};

} // namespace tessaro::svc
