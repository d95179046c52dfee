#pragma once
// The model's sense of time. Every wait and timer of the model is given in real-world terms (2 s
// polls, a 10-minute sign-in limit, a 20-minute purchase watch) and passes through here, so a run can
// go faster than the wall clock: at speed 1000 a 600-second limit passes in 0.6 s.

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <chrono>

namespace tessaro {

class Clock {
public:
    explicit Clock(double speed = 1.0);

    // The model's current time: the wall clock at speed 1, otherwise time that runs `speed` times faster
    // from the moment the clock was made.
    QDateTime now() const;
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    // How long a wait of `duration` model time lasts on the wall clock (at least 1 ms).
    std::chrono::milliseconds real(std::chrono::milliseconds duration) const;

    // Suspends the calling task for `duration` model time.
    QCoro::Task<> sleep(std::chrono::milliseconds duration) const;

    double speed() const { return speed_; }

private:
    double speed_;
    QDateTime start_;
    qint64 startTick_;
};

} // namespace tessaro
