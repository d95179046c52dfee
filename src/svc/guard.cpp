/*
 * Applies the firewall guard by running the nft program on script text that the rule builder
 * produces. runNftScript spawns nft with a pipe on its standard input and another on its standard
 * error, and sends its standard output to /dev/null. It writes the script, closes the input,
 * collects the error output and waits for the exit status. Guard keeps only the mode that its last
 * raise or lower left. raise picks tunnel or strict on success and unavailable on failure, while
 * lower always ends in off.
 */
#include "guard.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace tessaro::svc {
namespace {

// Whole 512-byte chunks are appended while the text is still below this size, so it can end up to
// 511 bytes longer: at 4000 bytes a full chunk makes it 4512.
constexpr std::size_t maxErrorBytes = 4096;

bool writeAll(int fd, const std::string &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried. A zero-byte or failed write ends the loop, since
        // retrying would not advance.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Without a newline, find gives npos and the whole text is kept: "a\nb" gives "a", and "a" gives
// "a".
std::string firstLine(const std::string &text) {
    const std::size_t end = text.find('\n');
    return text.substr(0, end);
}

} // namespace

const char *guardModeText(GuardMode mode) {
    namespace text = protocol::guard;
    switch (mode) {
    case GuardMode::off:
        return text::off;
    case GuardMode::tunnel:
        return text::tunnel;
    case GuardMode::strict:
        return text::strict;
    case GuardMode::unavailable:
        return text::unavailable;
    }
    // Reached only by a value outside the four enumerators.
    return text::off;
}

std::optional<std::string> runNftScript(const std::string &nft, const std::string &script) {
    int in[2], err[2];
    // Both pipes are close-on-exec, so the child keeps only the ends duplicated onto its standard
    // streams. If it inherited the input's write end, nft would never see end of input.
    if (::pipe2(in, O_CLOEXEC) != 0) return nft + ": " + std::strerror(errno);
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(in[0]);
        ::close(in[1]);
        return nft + ": " + std::strerror(e);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::string program = nft, flag = "-f", dash = "-";
    char *argv[] = {program.data(), flag.data(), dash.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno. It does not search PATH, so
    // nft_ must name a path to the program.
    const int spawned = ::posix_spawn(&pid, nft.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(err[0]);
        return nft + ": " + std::strerror(spawned);
    }
    // The script is far below a pipe's buffer, so writing before reading cannot dead-lock.
    writeAll(in[1], script);
    ::close(in[1]);
    std::string errors;
    char buffer[512];
    // Reads until end of file, skipping interruptions. Output past the cap is still drained so
    // that nft does not block on a full pipe.
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (errors.size() < maxErrorBytes) errors.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(err[0]);
    int status = 0;
    // Retried only while interrupted. Any other failure leaves status at 0.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only a normal exit with code 0 counts as success. Death by a signal or a non-zero code falls
    // through to the error text.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    const std::string line = firstLine(errors);
    // When nft fails without writing anything, the result is the program path followed by ":
    // failed".
    return line.empty() ? nft + ": failed" : line;
}

std::optional<SvcError> Guard::raise(const GuardRules &rules, bool strict) {
    if (auto error = runNftScript(nft_, guardScript(rules))) {
        // Set on any failure, whatever the mode was before, so the table's state is reported as
        // unknown instead of as still active.
        mode_ = GuardMode::unavailable;
        // The journal keeps it; the reply carries it to the application's connection log.
        std::cerr << "guard: not raised: " << *error << std::endl;
        return SvcError{errors::guardFailed, *error};
    }
    mode_ = strict ? GuardMode::strict : GuardMode::tunnel;
    return std::nullopt;
}

// The outcome of the removal script is ignored. The mode becomes off even if nft could not run.
void Guard::lower() {
    runNftScript(nft_, guardRemovalScript());
    mode_ = GuardMode::off;
}

} // namespace tessaro::svc
