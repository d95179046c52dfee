#pragma once
// Keeping a started tunnel alive: crash restarts (exit monitor) and dead-tunnel restarts (watchdog).

#include "service_state.h"

#include <memory>

namespace tessaro::svc {

// Replaces the cores by a fresh run of the stored config; expects the state lock to be held.
std::optional<SvcError> restartCores(ServiceState &state);

// Both run forever on detached threads.
void startExitMonitor(std::shared_ptr<ServiceState> state);
void startWatchdog(std::shared_ptr<ServiceState> state);

} // namespace tessaro::svc
