/*
 * Starts child processes two ways. Helpers go through posix_spawn with every standard stream on
 * /dev/null and are waited for at once. Cores go through fork, then a child-side switch to an
 * unprivileged uid and gid that keeps chosen capabilities as ambient ones, then execve. A
 * close-on-exec pipe carries any errno from the child back to the parent before launchCore
 * returns. Afterwards, the CoreProcess record caches the wait status, so hasEnded, killAndReap and
 * exitCode never reap a pid twice.
 */
#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace tessaro::svc {
namespace {

// The service's own environment with `extra` set (replacing equal names).
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>> &extra) {
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        // An entry is dropped only when a name matches up to its "=", so "PATH" replaces "PATH=…"
        // but not "PATHX=…".
        for (const auto &[name, value] : extra)
            replaced = replaced ||
                       (entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=');
        if (!replaced) env.emplace_back(entry);
    }
    for (const auto &[name, value] : extra)
        env.push_back(name + "=" + value);
    return env;
}

// The pointers aim into the strings of `texts`, which must stay alive and unchanged until the
// spawn or exec that uses them; the list ends with the null that argv and envp need.
std::vector<char *> pointers(std::vector<std::string> &texts) {
    std::vector<char *> out;
    for (std::string &t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// posix_spawn with standard input and output on /dev/null; returns pid or -errno.
pid_t spawn(const std::string &program, std::vector<std::string> argv, std::vector<std::string> env) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Children start with default signal handling, whatever the service ignores.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // SIGPIPE is put back to its default in the child; the POSIX_SPAWN_SETSIGDEF flag set below is
    // what makes the spawn apply this set.
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    auto argp = pointers(argv);
    auto envp = pointers(env);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argp.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno, so it is negated here to keep
    // the pid-or-minus-errno convention.
    return rc == 0 ? pid : -rc;
}

// Reports errno to the parent through `report` and ends the forked child.
[[noreturn]] void failChild(int report) {
    const int e = errno;
    (void)!::write(report, &e, sizeof e);
    ::_exit(127);
}

// In the forked child of a multi-threaded process: only async-signal-safe calls. Identity
// changes go through the raw system calls, which act on this (the only) thread. Reports the
// failed step's errno through `report`.
[[noreturn]] void becomeCore(const RunAs &as, const char *program, char *const argv[], char *const envp[],
                             int out, int err, int report) {
    const auto fail = [report] { failChild(report); };
    // dup2 clears close-on-exec on the new descriptor, so 0, 1 and 2 survive execve while the
    // /dev/null original does not.
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) fail();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);

    // Keep the permitted set across the change of uid, so that the capabilities listed can be
    // raised again as ambient ones; every other capability is gone after capset.
    if (::prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) fail();
    // Groups and gid are changed while the process still has root's rights; once the uid is
    // dropped, setgroups and setresgid would fail.
    if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, as.gid, as.gid, as.gid) != 0 ||
        ::syscall(SYS_setresuid, as.uid, as.uid, as.uid) != 0)
        fail();
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    for (int cap : as.capabilities) {
        // Capabilities are split into two 32-bit words: for example, 12 sets bit 12 of data[0] and
        // 38 sets bit 6 of data[1].
        const auto bit = 1U << (cap % 32);
        data[cap / 32].effective |= bit;
        data[cap / 32].permitted |= bit;
        data[cap / 32].inheritable |= bit;
    }
    if (::syscall(SYS_capset, &header, data) != 0) fail();
    // Raising an ambient capability requires it to be both permitted and inheritable, which the
    // capset above arranged.
    for (int cap : as.capabilities)
        if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, cap, 0, 0) != 0) fail();
    if (::prctl(PR_SET_KEEPCAPS, 0, 0, 0, 0) != 0) fail();
    ::execve(program, argv, envp);
    failChild(report);
}

// fork + becomeCore; returns the pid or -errno.
pid_t spawnAs(const RunAs &as, const std::string &program, std::vector<std::string> argv,
              std::vector<std::string> env, int out, int err) {
    if (as.uid == 0) return -EPERM; // the cores never run as root
    int report[2];
    // Close-on-exec makes a successful execve close the child's write end, so the parent's read
    // returns 0 bytes; a failure writes a full errno instead.
    if (::pipe2(report, O_CLOEXEC) != 0) return -errno;
    auto argp = pointers(argv);
    auto envp = pointers(env);
    const pid_t pid = ::fork();
    if (pid == 0) becomeCore(as, program.c_str(), argp.data(), envp.data(), out, err, report[1]);
    // errno is saved before the close below can change it.
    const int forkError = errno;
    ::close(report[1]);
    int childError = 0;
    ssize_t n = 0;
    if (pid > 0)
        while ((n = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
        }
    ::close(report[0]);
    if (pid < 0) return -forkError;
    // A complete errno means the child failed before exec and has already exited; it is reaped
    // here so no zombie remains.
    if (n == static_cast<ssize_t>(sizeof childError)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return -childError;
    }
    return pid;
}

} // namespace

std::pair<std::optional<LaunchedCore>, int> launchCore(const std::string &name, const Launch &launch) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {std::nullopt, errno};
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(out[0]);
        ::close(out[1]);
        return {std::nullopt, e};
    }
    std::vector<std::string> argv{launch.program};
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());
    // Each pipe's write end goes to the child as its stdout or stderr; the parent closes its own
    // copies next, so reads on the kept ends reach end of file once the core's copies close.
    const pid_t pid =
        spawnAs(launch.as, launch.program, std::move(argv), environmentWith(launch.extraEnv), out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return {std::nullopt, -pid};
    }
    return {LaunchedCore{CoreProcess{name, pid, std::nullopt}, out[0], err[0]}, 0};
}

bool hasEnded(CoreProcess &core) {
    if (core.waitStatus) return true;
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child still runs, so the status is stored only once
    // it has really ended.
    if (::waitpid(core.pid, &status, WNOHANG) == core.pid) core.waitStatus = status;
    return core.waitStatus.has_value();
}

void killAndReap(CoreProcess &core) {
    // A stored status means the pid is already reaped; signalling it again could hit an unrelated
    // process that reused the number.
    if (core.waitStatus) return;
    ::kill(core.pid, SIGKILL);
    int status = 0;
    while (::waitpid(core.pid, &status, 0) < 0 && errno == EINTR) {
    }
    core.waitStatus = status;
}

std::optional<int> exitCode(const CoreProcess &core) {
    if (core.waitStatus && WIFEXITED(*core.waitStatus)) return WEXITSTATUS(*core.waitStatus);
    return std::nullopt;
}

int runHelper(const std::string &program, const std::vector<std::string> &args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = spawn(program, std::move(argv), environmentWith({}));
    if (pid < 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tessaro::svc
