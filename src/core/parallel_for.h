#pragma once
// Spreads independent work over the machine's cores: subscriptions of many thousand links are
// converted in parallel, small ones stay on the calling thread.

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace tessaro {

// Calls body(i) once for every i in [0, count), in no particular order and possibly on several
// threads; returns when all calls have returned. Each thread gets at least `minPerThread` items.
template <class Body> void parallelFor(qsizetype count, qsizetype minPerThread, const Body &body) {
    constexpr qsizetype kChunk = 64;
    const qsizetype cores = std::max(1u, std::thread::hardware_concurrency());
    const qsizetype threads = std::clamp<qsizetype>(count / std::max<qsizetype>(1, minPerThread), 1, cores);
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype begin; (begin = next.fetch_add(kChunk)) < count;)
            for (qsizetype i = begin; i < std::min(begin + kChunk, count); ++i)
                body(i);
    };

    std::vector<std::thread> helpers;
    for (qsizetype t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error &) {
            break; // no thread to be had: the others share the work
        }
    }
    work();
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace tessaro
