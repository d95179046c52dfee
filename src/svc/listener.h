#pragma once
// The command port: accepts loopback connections and serves each on its own thread.

#include "service_state.h"

#include <memory>

namespace tessaro::svc {

// Binds 127.0.0.1 (retrying every second while the port is taken) and serves forever on a
// detached thread.
void startListener(std::shared_ptr<ServiceState> state);

} // namespace tessaro::svc
