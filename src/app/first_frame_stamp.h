#pragma once
// The benchmarks' first-frame contract: with TESSARO_BENCH_FIRST_FRAME=PATH set, the wall clock in
// nanoseconds since 1970 (as `date +%s%N` prints it) goes to PATH once, when the window's first frame
// has been swapped. Header-only so the bare window the benchmarks compare against keeps the same contract.

#include <QQuickWindow>

#include <cstdio>
#include <ctime>
#include <functional>

namespace tessaro {

inline void writeFirstFrameStamp(const QByteArray &path) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (FILE *f = std::fopen(path.constData(), "w")) {
        std::fprintf(f, "%lld%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
        std::fclose(f);
    }
}

// Stamps the first frame when the variable is set; `then` runs after that frame either way.
inline void stampFirstFrame(QQuickWindow *window, std::function<void()> then = {}) {
    const QByteArray path = qgetenv("TESSARO_BENCH_FIRST_FRAME");
    if (path.isEmpty() && !then) return;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [path, then = std::move(then)] {
            if (!path.isEmpty()) writeFirstFrameStamp(path);
            if (then) then();
        },
        Qt::SingleShotConnection);
}

} // namespace tessaro
