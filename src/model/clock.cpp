/*
 * Converts between model time and wall time: a shared monotonic counter measures elapsed time,
 * which is multiplied by the clock's speed for timestamps and divided by it for waits.
 */
#include "clock.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace tessaro {
namespace {

qint64 monotonicMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

// Zero or negative speeds fall back to 1.
Clock::Clock(double speed)
    : speed_(speed > 0 ? speed : 1.0)
    , start_(QDateTime::currentDateTimeUtc())
    , startTick_(monotonicMs()) {}

QDateTime Clock::now() const {
    if (speed_ == 1.0) return QDateTime::currentDateTimeUtc();
    const auto elapsed = double(monotonicMs() - startTick_) * speed_;
    return start_.addMSecs(qint64(elapsed));
}

std::chrono::milliseconds Clock::real(std::chrono::milliseconds duration) const {
    // Rounds up and never goes below 1 ms: 2600 ms at speed 1000 waits 3 ms.
    return std::chrono::milliseconds(
        std::max<qint64>(1, qint64(std::ceil(double(duration.count()) / speed_))));
}

QCoro::Task<> Clock::sleep(std::chrono::milliseconds duration) const {
    co_await QCoro::sleepFor(real(duration));
}

} // namespace tessaro
