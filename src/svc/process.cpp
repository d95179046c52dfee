#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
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
        for (const auto &[name, value] : extra)
            replaced = replaced ||
                       (entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=');
        if (!replaced) env.emplace_back(entry);
    }
    for (const auto &[name, value] : extra)
        env.push_back(name + "=" + value);
    return env;
}

std::vector<char *> pointers(std::vector<std::string> &texts) {
    std::vector<char *> out;
    for (std::string &t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// posix_spawn with the given stdout/stderr (or /dev/null when -1); returns pid or -errno.
pid_t spawn(const std::string &program, std::vector<std::string> argv, std::vector<std::string> env, int out,
            int err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (err >= 0)
        posix_spawn_file_actions_adddup2(&actions, err, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Children start with default signal handling, whatever the service ignores.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    auto argp = pointers(argv);
    auto envp = pointers(env);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argp.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -rc;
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
    const pid_t pid =
        spawn(launch.program, std::move(argv), environmentWith(launch.extraEnv), out[1], err[1]);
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
    if (::waitpid(core.pid, &status, WNOHANG) == core.pid) core.waitStatus = status;
    return core.waitStatus.has_value();
}

void killAndReap(CoreProcess &core) {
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
    const pid_t pid = spawn(program, std::move(argv), environmentWith({}), -1, -1);
    if (pid < 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tessaro::svc
