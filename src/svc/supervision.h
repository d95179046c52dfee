#pragma once
// Launching, checking and stopping the cores. Everything here except flushDns expects the caller
// to hold the state lock.

#include "request.h"
#include "service_state.h"

#include <optional>
#include <string>

namespace tessaro::svc {

// The body of "start": replaces whatever runs by the given documents; nullopt on success.
// The firewall guard goes up before the cores and comes down again when the start fails.
std::optional<SvcError> startProcedure(ServiceState &state, const std::string &xray,
                                       const std::string &singbox, const GuardRequest &guard);

// Launches both cores from the stored config and waits until their ports accept connections.
std::optional<SvcError> startCores(ServiceState &state);

// Kills and reaps every core, last started first, then flushes DNS when there was one.
void stopAllCores(ServiceState &state);

// Kills any core started from the service folder that the service no longer tracks.
void killStrayCores();

void flushDns(const Settings &settings);

// The first core in start order that has ended, if any.
CoreProcess *firstEnded(ServiceState &state);

} // namespace tessaro::svc
