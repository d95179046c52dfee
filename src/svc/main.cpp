// tessaro-svc: the root service that runs the tunnel cores on the application's command.
// Arguments are ignored (the unit passes "run").

#include "listener.h"
#include "recovery.h"

#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace {

// One descriptor per open connection: allow as many as the hard limit permits.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main() {
    using namespace tessaro::svc;
    std::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();
    auto state = std::make_shared<ServiceState>(Settings::fromEnvironment());
    startExitMonitor(state);
    startWatchdog(state);
    startListener(state);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
