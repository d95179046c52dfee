#pragma once
// Shared parts of the stand-in cores: behaviour from the environment, log lines, launch records
// and small blocking socket servers.
//
// Environment, with PREFIX "STUB_XRAY_" or "STUB_SINGBOX_":
//   PREFIX EXIT_AFTER_MS  end after that many milliseconds: exit with PREFIX EXIT_CODE (default 1),
//                         or die by signal PREFIX SIGNAL when set
//   PREFIX NO_PORT=1      never open the core's ports
//   PREFIX LINES          text printed on standard output at start ("\n" separates lines)
//   PREFIX ERR_LINES      text printed on standard error at start
//   PREFIX EXIT_LINES     text printed on standard error just before ending
//   PREFIX QUIET=1        none of the core's own log lines
//   STUB_RECORD           a file that gets one line per launch: name, arguments, XRAY_LOCATION_ASSET
//                         and the working folder, separated by " | "

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace stub {

struct Behaviour {
    std::optional<long> exitAfterMs;
    int exitCode = 1;
    std::optional<int> signal;
    bool noPort = false;
    bool quiet = false;
    std::string lines, errLines, exitLines;
};

Behaviour behaviour(const std::string &prefix);

void record(int argc, char **argv);

// Prints `text` (may hold several lines) to stdout or stderr, flushed.
void print(const std::string &text, bool toStderr = false);

std::optional<std::string> readFile(const std::string &path);

// A listening TCP socket on ip:port, or -1.
int listenOn(const std::string &ip, std::uint16_t port);

// Accepts forever on a detached thread, serving each connection on its own detached thread.
void serve(int listener, std::function<void(int)> handler);

// A TCP connection to host:port (literal or local name), or -1.
int connectTo(const std::string &host, std::uint16_t port);

// Copies both ways until both sides are done, then closes both.
void relay(int a, int b);

bool sendAll(int fd, const std::string &data);

// Carries out the exit part of the behaviour (on a detached thread), then waits forever.
[[noreturn]] void runUntilEnd(const Behaviour &b);

} // namespace stub
