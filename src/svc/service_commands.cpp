#include "service_commands.h"

#include "supervision.h"

namespace tessaro::svc {

std::optional<SvcError> ServiceCommands::start(const std::string &xray, const std::string &singbox,
                                               const GuardRequest &guard) {
    std::lock_guard lock(state_.lock);
    return startProcedure(state_, xray, singbox, guard);
}

void ServiceCommands::stop() {
    std::lock_guard guard(state_.lock);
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

} // namespace tessaro::svc
