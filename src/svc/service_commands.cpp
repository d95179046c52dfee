#include "service_commands.h"

#include "supervision.h"

namespace tessaro::svc {

std::optional<SvcError> ServiceCommands::start(const std::string &xray, const std::string &singbox,
                                               const GuardRequest &guard) {
    std::lock_guard lock(state_.lock);
    return startProcedure(state_, xray, singbox, guard);
}

void ServiceCommands::stop() {
    // Announced before waiting, so that a start or restart under way gives up the lock promptly.
    ++state_.stopsWaiting;
    std::lock_guard guard(state_.lock);
    --state_.stopsWaiting;
    state_.config.reset();
    ++state_.generation;
    stopAllCores(state_);
    state_.guard.lower();
}

Status ServiceCommands::status() {
    std::lock_guard guard(state_.lock);
    return {!state_.children.empty() || state_.config.has_value(), state_.respawns,
            guardModeText(state_.guard.mode())};
}

std::optional<Json> ServiceCommands::takeExit() {
    std::lock_guard guard(state_.lock);
    return std::exchange(state_.exitReport, std::nullopt);
}

std::optional<Traffic> ServiceCommands::traffic() {
    // Never waits for the state lock: readings go on while a start or restart holds it.
    std::optional<ControlAccess> access;
    {
        const std::lock_guard guard(state_.controlLock);
        access = state_.control;
    }
    if (!access) return std::nullopt;
    return readTraffic(access->pid, access->secret);
}

} // namespace tessaro::svc
