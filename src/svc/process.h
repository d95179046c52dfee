#pragma once
// Child processes: the cores (with captured output) and the short helper programs.

#include "error.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tessaro::svc {

struct CoreProcess {
    std::string name; // "xray" or "sing-box"
    pid_t pid = -1;
    std::optional<int> waitStatus; // once collected
};

struct LaunchedCore {
    CoreProcess process;
    int stdoutFd = -1;
    int stderrFd = -1;
};

// The unprivileged identity a core runs with: its account and the capabilities it keeps as
// ambient capabilities (numbers from <linux/capability.h>).
struct RunAs {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<int> capabilities;
};

struct Launch {
    std::string program;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> extraEnv;
    RunAs as;
};

// Starts a core as `launch.as` (no supplementary groups) with standard input from /dev/null and
// both output streams as pipes. On failure the errno of the failed step, in the child included.
std::pair<std::optional<LaunchedCore>, int> launchCore(const std::string &name, const Launch &launch);

// Collects the exit status without blocking; true once the process has ended.
bool hasEnded(CoreProcess &core);

// SIGKILL unless already collected, then waits until the process is reaped.
void killAndReap(CoreProcess &core);

// The exit code when the process ended normally; nullopt when a signal ended it.
std::optional<int> exitCode(const CoreProcess &core);

// Runs a helper program with all standard streams on /dev/null and waits for it; its exit code,
// or -1 when it could not run or ended by a signal.
int runHelper(const std::string &program, const std::vector<std::string> &args);

} // namespace tessaro::svc
