/*
 * Runs the real service binary from a fresh temporary folder that holds copies of the stub cores
 * and a resolvectl script, and talks to it over a Unix socket with one JSON line per connection.
 * ServiceRun's constructor sets the global socket path used by connectService, exchange and call,
 * so a later ServiceRun redirects every call to its own service. The state of the service and its
 * children is read from /proc: program paths, status fields and descriptor counts. HttpServer
 * plays the probed internet on a loopback port; a single background thread serves it and can
 * either answer or refuse.
 */
#include "svc_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaro::svc::test {
namespace fs = std::filesystem;

namespace {

// Lists the numeric /proc entries; atoi yields 0 for names such as self, and the pid > 0 check
// drops them.
std::vector<pid_t> allPids() {
    std::vector<pid_t> pids;
    DIR *dir = ::opendir("/proc");
    while (dirent *e = ::readdir(dir)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid > 0) pids.push_back(pid);
    }
    ::closedir(dir);
    return pids;
}

// Returns what follows "Field:" on the matching line, leading tab included, e.g. "\tZ (zombie)"
// for State. It is empty when the process is gone or the field is absent, which callers read as no
// match or as zero.
std::string statusField(pid_t pid, const std::string &field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(field + ":")) return line.substr(field.size() + 1);
    }
    return "";
}

} // namespace

int connectLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Set by each ServiceRun constructor and read by connectService; it is not cleared when a run
// ends.
std::string currentSocket;

const std::string &serviceSocket() {
    return currentSocket;
}

int connectService() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", currentSocket.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::string> exchange(const std::string &request, bool closeSend) {
    const int fd = connectService();
    if (fd < 0) return std::nullopt;
    // A 120 s receive timeout bounds the wait on a service that never closes the connection.
    timeval tv{120, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::size_t sent = 0;
    while (sent < request.size()) {
        // The loop covers partial writes; MSG_NOSIGNAL turns a closed peer into an error instead
        // of SIGPIPE.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    if (closeSend) ::shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[4096];
    ssize_t n;
    // Reading stops at end of stream, on the timeout or on an error.
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    // A refused connection and an empty reply both give nullopt.
    if (reply.empty()) return std::nullopt;
    return reply;
}

// The request goes as one newline-ended line. With exceptions off, a malformed reply parses to a
// discarded value instead of throwing, so the comparison fails rather than the test aborting.
Json call(const Json &request) {
    const auto reply = exchange(request.dump() + "\n");
    if (!reply) return nullptr;
    EXPECT_TRUE(reply->ends_with("\n")) << *reply;
    return Json::parse(*reply, nullptr, false);
}

// Binding port 0 lets the kernel pick a free port, which getsockname reads back.
HttpServer::HttpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(fd_, 128);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            // stopping_ is checked only on the 50 ms poll timeout, so the destructor's join waits
            // about that long once connections stop.
            if (::poll(&p, 1, 50) <= 0) {
                if (stopping_) return;
                continue;
            }
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            if (answering_) {
                timeval tv{5, 0};
                ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                std::string head;
                char ch;
                // The head is read one byte at a time up to the blank line, so nothing past the
                // headers is consumed; the 5 s timeout ends the read for a client that stalls.
                while (!head.ends_with("\r\n\r\n") && ::recv(c, &ch, 1, 0) == 1)
                    head += ch;
                ++hits_;
                {
                    std::lock_guard guard(lock_);
                    // Only the request line is kept, cut at the first CRLF.
                    lines_.push_back(head.substr(0, head.find("\r\n")));
                }
                const std::string body = "hello from the test internet\n";
                const std::string reply =
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body;
                (void)!::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            } else {
                // A refusal is an accept followed at once by close, and it is counted here.
                ++refused_;
            }
            ::close(c);
        }
    });
}

// stopping_ must be set before join, or the thread's loop never returns.
HttpServer::~HttpServer() {
    stopping_ = true;
    thread_.join();
    ::close(fd_);
}

// Returns a copy taken under the lock, because the server thread appends to the list concurrently.
std::vector<std::string> HttpServer::requestLines() {
    std::lock_guard guard(lock_);
    return lines_;
}

// Defaults to the stub programs named by STUB_XRAY and STUB_SING_BOX; tests clear one to leave
// that core out.
ServiceOptions::ServiceOptions()
    : xray(STUB_XRAY)
    , singbox(STUB_SING_BOX) {}

ServiceRun::ServiceRun(ServiceOptions options) {
    // mkdtemp fills in the Xs in place, so the template must be a writable array.
    char tmpl[] = "/tmp/tessaro-svc-test.XXXXXX";
    folder_ = ::mkdtemp(tmpl);
    // Like the installed folder: everyone may enter it; the socket's own mode decides who connects.
    fs::permissions(folder_, static_cast<fs::perms>(0755));
    currentSocket = folder_ + "/run/svc.sock";
    // The application's client in this test process finds the service there.
    ::setenv("TESSARO_SVC_SOCKET", currentSocket.c_str(), 1);
    fs::copy_file(SVC_BINARY, folder_ + "/tessaro-svc");
    if (!options.xray.empty()) fs::copy_file(options.xray, folder_ + "/xray");
    if (!options.singbox.empty()) fs::copy_file(options.singbox, folder_ + "/sing-box");
    fs::create_directory(folder_ + "/resources");
    // The resolvectl script appends its arguments to flushes as one line per call, and flushes()
    // counts those lines.
    std::ofstream(folder_ + "/resolvectl") << "#!/bin/sh\necho \"$@\" >>" << folder_ << "/flushes\n";
    fs::permissions(folder_ + "/resolvectl", fs::perms::owner_all);

    // The stand-ins record their launches as the cores' account.
    std::ofstream(folder_ + "/launches").flush();
    fs::permissions(folder_ + "/launches", static_cast<fs::perms>(0666));
    // Defaults for every run; options.env overrides any of them, including the probe endpoint and
    // the 300 ms verification window.
    std::map<std::string, std::string> env{{"TESSARO_SVC_SOCKET", currentSocket},
                                           {"TESSARO_CORE_USER", coreUser},
                                           {"TESSARO_RESOLVECTL", folder_ + "/resolvectl"},
                                           {"STUB_RECORD", folder_ + "/launches"},
                                           {"TESSARO_PROBE_ENDPOINTS", "127.0.0.1:9=probe.test"},
                                           {"TESSARO_VERIFY_WINDOW_MS", "300"}};
    for (const auto &[k, v] : options.env)
        env[k] = v;
    const std::string exe = folder_ + "/tessaro-svc";
    pid_ = ::fork();
    // The environment is set only in the child before exec; 127 is the child's exit status if exec
    // fails.
    if (pid_ == 0) {
        for (const auto &[k, v] : env)
            ::setenv(k.c_str(), v.c_str(), 1);
        ::execl(exe.c_str(), exe.c_str(), "run", nullptr);
        ::_exit(127);
    }
    // Waits up to 10 s for a ping reply; a failure is recorded, but the constructor still returns.
    const bool up = waitUntil([] { return call({{"cmd", "ping"}}).is_object(); }, std::chrono::seconds(10));
    EXPECT_TRUE(up) << "the service did not answer ping";
}

// The service is killed and reaped first so it cannot relaunch cores, and then any of the folder's
// cores still alive are killed. remove_all takes an error_code so the destructor does not throw.
ServiceRun::~ServiceRun() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    for (pid_t core : cores())
        ::kill(core, SIGKILL);
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::vector<std::string> ServiceRun::launches() const {
    std::vector<std::string> lines;
    std::istringstream in(readText(folder_ + "/launches"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One newline per resolvectl call; a missing file reads as empty and gives 0.
int ServiceRun::flushes() const {
    const std::string text = readText(folder_ + "/flushes");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Counts a process when the first argument of its cmdline is exactly the folder's xray or sing-box
// path, zombies excluded, whoever started it.
std::vector<pid_t> ServiceRun::cores() const {
    std::vector<pid_t> found;
    for (pid_t pid : allPids()) {
        std::string cmd = readText("/proc/" + std::to_string(pid) + "/cmdline");
        cmd = cmd.substr(0, cmd.find('\0'));
        const bool zombie = statusField(pid, "State").find('Z') != std::string::npos;
        if (!zombie && (cmd == folder_ + "/xray" || cmd == folder_ + "/sing-box")) found.push_back(pid);
    }
    return found;
}

// Children of the service that have exited but have not been reaped.
std::vector<pid_t> ServiceRun::zombieChildren() const {
    std::vector<pid_t> found;
    for (pid_t pid : allPids()) {
        if (std::atoi(statusField(pid, "PPid").c_str()) == pid_ &&
            statusField(pid, "State").find('Z') != std::string::npos)
            found.push_back(pid);
    }
    return found;
}

// Counts the entries in the service's /proc fd directory.
int ServiceRun::openDescriptors() const {
    int n = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd"))
        ++n;
    return n;
}

int ServiceRun::threads() const {
    return std::atoi(statusField(pid_, "Threads").c_str());
}

// VmRSS reads like "  1234 kB"; atol skips the spaces and stops at the unit, giving kilobytes, or
// 0 when the field is absent.
long ServiceRun::residentKb() const {
    return std::atol(statusField(pid_, "VmRSS").c_str());
}

// Two loopback inbounds, SOCKS on 10808 and HTTP on 10809, each with one password account, plus
// one direct outbound.
std::string xrayDocument() {
    const Json login = Json::array({{{"user", "u"}, {"pass", "p"}}});
    return Json{{"inbounds", Json::array({{{"listen", "127.0.0.1"},
                                           {"port", 10808},
                                           {"protocol", "socks"},
                                           {"settings", {{"auth", "password"}, {"accounts", login}}}},
                                          {{"listen", "127.0.0.1"},
                                           {"port", 10809},
                                           {"protocol", "http"},
                                           {"settings", {{"accounts", login}}}}})},
                {"outbounds", Json::array({{{"protocol", "freedom"}, {"tag", "direct"}}})}}
        .dump();
}

// A tun inbound and a SOCKS outbound to xray's port 10808.
std::string singboxDocument() {
    return Json{
        {"inbounds", Json::array({{{"type", "tun"}, {"tag", "tun-in"}}})},
        {"route", {{"find_process", true}, {"auto_detect_interface", true}}},
        {"outbounds", Json::array({{{"type", "socks"}, {"server", "127.0.0.1"}, {"server_port", 10808}}})}}
        .dump();
}

// The documents go as JSON strings inside the request, not as nested objects.
Json startRequest() {
    return {{"cmd", "start"}, {"xray", xrayDocument()}, {"singbox", singboxDocument()}};
}

// One last check after the deadline, so a condition met during the final sleep still counts.
bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred();
}

// Returns an empty string when the file cannot be opened.
std::string readText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace tessaro::svc::test
