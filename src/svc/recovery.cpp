/*
 * Two detached threads keep a configured tunnel running, each sharing ServiceState with the
 * commands. The exit monitor periodically looks for an ended core under the lock; it stops both
 * cores and restarts them within a per-window budget, or else gives up and leaves an exit report.
 * The watchdog probes the internet without holding the lock and restarts the cores after repeated
 * failures, spacing its restarts with a growing backoff. Before acting, each thread rechecks
 * `generation` under the lock, so a run that was replaced meanwhile is left alone.
 */
#include "recovery.h"

#include "probe.h"
#include "supervision.h"

#include <thread>

namespace tessaro::svc {
namespace {

// One pass of the exit monitor, under the lock.
void checkExits(ServiceState &state) {
    CoreProcess *ended = firstEnded(state);
    if (ended == nullptr) return;
    const std::string name = ended->name;
    const std::optional<int> code = exitCode(*ended);
    const std::string log = state.coreLogs->joined(name);
    // One core ending ends the whole set: both are stopped before a restart or a give-up.
    stopAllCores(state);

    if (state.config) {
        const auto now = Clock::now();
        // Restarts older than restartWindow are forgotten, so at most restartsAllowed restarts
        // fall in any one window.
        while (!state.restartHistory.empty() &&
               now - state.restartHistory.front() >= state.settings.restartWindow)
            state.restartHistory.pop_front();
        if (state.restartHistory.size() < restartsAllowed) {
            state.restartHistory.push_back(now);
            restartCores(state);
            return;
        }
    }
    // Given up: the tunnel is gone, and so is the guard unless the user wants no internet without it.
    state.config.reset();
    if (state.guard.mode() != GuardMode::strict) state.guard.lower();
    // The code is null when a signal ended the core.
    state.exitReport = Json{{"code", code ? Json(*code) : Json(nullptr)}, {"core", name}, {"log", log}};
}

[[noreturn]] void exitMonitor(std::shared_ptr<ServiceState> state) {
    for (;;) {
        std::this_thread::sleep_for(exitMonitorPeriod);
        std::lock_guard guard(state->lock);
        checkExits(*state);
    }
}

[[noreturn]] void watchdog(std::shared_ptr<ServiceState> state) {
    const WatchdogTimes &times = state->settings.watchdog;
    auto deadline = Clock::now();
    Millis backoff = times.backoff;
    int failures = 0;
    std::uint64_t lastGeneration = 0;
    for (;;) {
        std::this_thread::sleep_for(failures == 0 ? times.period : times.retry);

        std::uint64_t generation;
        bool configured, verified;
        std::size_t children;
        {
            std::lock_guard guard(state->lock);
            generation = state->generation;
            configured = state->config.has_value();
            children = state->children.size();
            verified = state->verified;
        }
        // A new set of cores, from a stop, start or restart, begins with a fresh failure count.
        if (generation != lastGeneration) failures = 0;
        lastGeneration = generation;
        if (!configured) {
            backoff = times.backoff;
            failures = 0;
            continue;
        }
        if (children > 0) {
            if (probeInternet(state->settings.probeEndpoints)) {
                std::lock_guard guard(state->lock);
                if (state->generation == generation) state->verified = true;
                backoff = times.backoff;
                failures = 0;
                continue;
            }
            // Failures count only once this generation has passed a probe.
            if (!verified) continue; // a tunnel never seen working is not the watchdog's to restart
            if (++failures < watchdogFailuresBeforeRestart) continue;
        }
        if (Clock::now() < deadline) continue;
        std::lock_guard guard(state->lock);
        // The probe ran without the lock, so a stop or another restart may have replaced or
        // removed the cores since; only the same generation is restarted.
        if (state->generation == generation && state->config) {
            restartCores(*state);
            deadline = Clock::now() + backoff;
            // With backoff 1000 ms and cap 8000 ms, successive gaps grow 1000, 2000, 4000, 8000,
            // then 16000 and stay there, since 2 × min(16000, 8000) is again 16000.
            backoff = 2 * std::min(backoff, times.backoffCap);
            failures = 0;
        }
    }
}

} // namespace

// Bumping `generation` first makes the watchdog treat the new cores as unverified and reset its
// failure count; DNS is flushed only when the start succeeded.
std::optional<SvcError> restartCores(ServiceState &state) {
    stopAllCores(state);
    killStrayCores();
    ++state.generation;
    ++state.respawns;
    auto error = startCores(state);
    if (!error) flushDns(state.settings);
    return error;
}

void startExitMonitor(std::shared_ptr<ServiceState> state) {
    std::thread(exitMonitor, std::move(state)).detach();
}

void startWatchdog(std::shared_ptr<ServiceState> state) {
    std::thread(watchdog, std::move(state)).detach();
}

} // namespace tessaro::svc
