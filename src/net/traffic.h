#pragma once
// The cumulative byte counters of sing-box's control interface.

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace tessaro {

struct TrafficTotals {
    double down = 0;
    double up = 0;
    bool operator==(const TrafficTotals &) const = default;
};

inline constexpr std::chrono::seconds kTrafficTimeout{1};

// One reading of "/connections", sent with the control interface's `secret` when there is one;
// absent when sing-box does not answer with a JSON object.
QCoro::Task<std::optional<TrafficTotals>> trafficTotals(QString secret = {});

} // namespace tessaro
