#include "stub_core.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace stub {
namespace {

// Tells an unset variable (nullopt) apart from one set to an empty string, so defaults such as
// exitCode 1 are kept only when the variable is absent.
std::optional<std::string> env(const std::string &name) {
    const char *v = std::getenv(name.c_str());
    return v ? std::optional<std::string>(v) : std::nullopt;
}

} // namespace

Behaviour behaviour(const std::string &prefix) {
    Behaviour b;
    // Numbers go through atol and atoi, so text that is not a number yields 0; for EXIT_AFTER_MS
    // that still sets the optional, which ends the process at once.
    if (auto v = env(prefix + "EXIT_AFTER_MS")) b.exitAfterMs = std::atol(v->c_str());
    if (auto v = env(prefix + "EXIT_CODE")) b.exitCode = std::atoi(v->c_str());
    if (auto v = env(prefix + "SIGNAL")) b.signal = std::atoi(v->c_str());
    // Only the exact text "1" turns these switches on; "true" or "yes" leave them off.
    b.noPort = env(prefix + "NO_PORT").value_or("") == "1";
    b.quiet = env(prefix + "QUIET").value_or("") == "1";
    b.lines = env(prefix + "LINES").value_or("");
    b.errLines = env(prefix + "ERR_LINES").value_or("");
    b.exitLines = env(prefix + "EXIT_LINES").value_or("");
    return b;
}

void record(int argc, char **argv) {
    const auto path = env("STUB_RECORD");
    if (!path) return;
    // The line is the arguments joined by single spaces, then the asset location ("-" when unset)
    // and the working folder, e.g. argv {"xray","run"} in /tmp/w gives "xray run | - | /tmp/w".
    std::string line = argv[0];
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    char cwd[4096] = "";
    // On failure getcwd leaves the buffer's contents unspecified, so it is reset to empty before
    // use.
    if (::getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
    line += " | " + env("XRAY_LOCATION_ASSET").value_or("-") + " | " + cwd + "\n";
    // Each launch reopens the file in append mode, so several stubs started by one test add lines
    // instead of overwriting each other.
    std::ofstream(*path, std::ios::app) << line;
}

void print(const std::string &text, bool toStderr) {
    if (text.empty()) return;
    FILE *out = toStderr ? stderr : stdout;
    std::fputs(text.c_str(), out);
    // A newline is added only when missing, so "a\nb" and "a\nb\n" print the same; the flush
    // matters because runUntilEnd ends with _Exit, which does not flush stdio buffers.
    if (text.back() != '\n') std::fputc('\n', out);
    std::fflush(out);
}

std::optional<std::string> readFile(const std::string &path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int listenOn(const std::string &ip, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets the stub bind again right after an earlier run left the port in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // A failure in address parsing, bind or listen closes the socket and returns -1, so a busy
    // port shows up as -1.
    if (::inet_pton(AF_INET, ip.c_str(), &addr.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void serve(int listener, std::function<void(int)> handler) {
    std::thread([listener, handler] {
        for (;;) {
            // The loop never ends and the listener stays open for the life of the process; each
            // handler owns the socket it is given and must close it.
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) std::thread(handler, fd).detach();
        }
    }).detach();
}

int connectTo(const std::string &host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    // Stops at the first address that connects; a socket whose connect fails is closed before the
    // next try, so at most one descriptor is returned.
    for (addrinfo *a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

void relay(int a, int b) {
    // Side i reads from fds[i] and writes to the other; once a side reads end of file or fails to
    // forward, it stops polling and half-closes the peer's write side, so the other direction can
    // still finish.
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    bool open[2] = {true, true};
    char buffer[16384];
    while (open[0] || open[1]) {
        for (int i = 0; i < 2; ++i)
            fds[i].events = open[i] ? POLLIN : 0;
        if (::poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (!open[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0 || !sendAll(fds[1 - i].fd, std::string(buffer, static_cast<std::size_t>(n)))) {
                open[i] = false;
                ::shutdown(fds[1 - i].fd, SHUT_WR);
            }
        }
    }
    ::close(a);
    ::close(b);
}

bool sendAll(int fd, const std::string &data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would kill the stub; a return of 0 or less counts as failure, so the loop cannot
        // spin.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void runUntilEnd(const Behaviour &b) {
    // Without EXIT_AFTER_MS the process never ends by itself and has to be killed.
    if (b.exitAfterMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(*b.exitAfterMs));
        print(b.exitLines, true);
        if (b.signal) {
            // The default action is restored so the process really dies by that signal; if raise
            // returns, as for a signal whose default is to ignore, _Exit ends it with the exit
            // code.
            std::signal(*b.signal, SIG_DFL);
            ::raise(*b.signal);
        }
        // _Exit skips destructors and atexit handlers, so the detached server threads are never
        // joined or torn down first.
        std::_Exit(b.exitCode);
    }
    for (;;)
        ::pause();
}

} // namespace stub
