// tessaro-svc: the root service that runs the tunnel cores on the application's command.
// Arguments are ignored (the unit passes "run").

#include "guard.h"
#include "listener.h"
#include "recovery.h"

#include <csignal>
#include <pthread.h>
#include <sys/resource.h>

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
    // Termination is taken here, by sigwait, and nowhere else: every thread inherits the mask.
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    pthread_sigmask(SIG_BLOCK, &termination, nullptr);
    auto state = std::make_shared<ServiceState>(Settings::fromEnvironment());
    startExitMonitor(state);
    startWatchdog(state);
    startListener(state);
    int signal = 0;
    while (sigwait(&termination, &signal) != 0) {
    }
    // A clean exit leaves no firewall table behind. Not under the state lock: a start may hold it
    // for most of a minute, longer than the service manager waits.
    runNftScript(state->settings.nft, guardRemovalScript());
    return 0;
}
