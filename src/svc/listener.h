#pragma once
// The command socket: a Unix stream socket that serves root and the owner, each accepted
// connection on its own thread.

#include "service_state.h"

#include <memory>

namespace tessaro::svc {

// Creates the socket (retrying every second while that fails) and serves forever on a detached
// thread.
void startListener(std::shared_ptr<ServiceState> state);

} // namespace tessaro::svc
