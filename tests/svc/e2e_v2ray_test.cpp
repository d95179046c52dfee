// The data path with a real VLESS implementation: Debian's v2ray runs as the Xray core (through
// the wrapper in tests/stubs) against a second v2ray serving VLESS on loopback.

#include "svc_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaro::svc::test {
namespace {

using namespace std::chrono_literals;

// The VLESS server's port; both the server and the client documents use it.
constexpr std::uint16_t vlessPort = 20443;
// The one client id shared by both documents; the server accepts only this id.
constexpr const char *userId = "6a3b1f0e-8f44-4b5e-9d7a-2c1e5f0a9b31";

// Open means a TCP connect to loopback succeeds; the socket is closed at once.
bool portOpen(std::uint16_t port) {
    const int fd = connectLoopback(port);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

struct Login {
    std::string user, pass;
};
const Login login{"start-user", "start-password"}; // what the application adds for each start

// A GET through the SOCKS5 port to 127.0.0.1:`port`, logging in when `as` is given; the whole
// response, "" when the proxy refused or closed.
std::string getThroughSocks(std::uint16_t port, const std::string &path, std::optional<Login> as = login) {
    // 10808 is the SOCKS inbound of clientDocument; a 10 s receive timeout keeps a silent proxy
    // from hanging the test.
    const int fd = connectLoopback(10808);
    if (fd < 0) return "";
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const auto sendBytes = [fd](const std::string &bytes) {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    };
    // MSG_WAITALL waits for all n bytes; a short read, timeout or close yields "", which fails
    // every comparison below.
    const auto receive = [fd](std::size_t n) {
        std::string bytes(n, '\0');
        return ::recv(fd, bytes.data(), n, MSG_WAITALL) == static_cast<ssize_t>(n) ? bytes : std::string();
    };
    // Method 2 is username/password and 0 is no authentication; the greeting offers only that one
    // method and the proxy must choose it.
    const char method = as ? 2 : 0;
    bool ok = sendBytes(std::string{5, 1, method}) && receive(2) == std::string{5, method};
    // The login is version 1 followed by the length-prefixed user and password, each under 256
    // bytes; status 0 means accepted.
    if (ok && as)
        ok = sendBytes(std::string{1, static_cast<char>(as->user.size())} + as->user +
                       static_cast<char>(as->pass.size()) + as->pass) &&
             receive(2) == std::string{1, 0};
    const std::string connect{
        5, 1, 0, 1, 127, 0, 0, 1, static_cast<char>(port >> 8), static_cast<char>(port & 0xff)};
    std::string response;
    // An IPv4 bound address makes the reply 10 bytes; only its version and status are checked.
    if (ok && sendBytes(connect) && receive(10).substr(0, 2) == std::string{5, 0}) {
        sendBytes("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nConnection: close\r\n\r\n");
        char buffer[4096];
        ssize_t n;
        // Connection: close makes the server end the response by closing, so reading to end of
        // file collects all of it.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            response.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return response;
}

// Standard base64 with '=' padding, e.g. "ab" becomes "YWI="; used for the Basic
// Proxy-Authorization value.
std::string base64(const std::string &text) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        // Up to three bytes fill the top of a 24-bit number that is cut into four 6-bit digits;
        // digits for missing bytes become '='.
        std::uint32_t n = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) n |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) n |= static_cast<unsigned char>(text[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < text.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < text.size() ? digits[n & 63] : '=';
    }
    return out;
}

// A GET through the HTTP proxy port to 127.0.0.1:`port`, logging in when `as` is given; the
// status line of the response, "" when the proxy closed.
std::string statusThroughHttp(std::uint16_t port, std::optional<Login> as = login) {
    // 10809 is the HTTP inbound; the request uses an absolute URL, as a proxy expects.
    const int fd = connectLoopback(10809);
    if (fd < 0) return "";
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string request = "GET http://127.0.0.1:" + std::to_string(port) +
                          "/via-http HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nConnection: close\r\n";
    if (as) request += "Proxy-Authorization: Basic " + base64(as->user + ":" + as->pass) + "\r\n";
    request += "\r\n";
    std::string response;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t n;
        // Reading stops once the first CRLF has arrived, since only the status line is returned.
        while (response.find("\r\n") == std::string::npos && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            response.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return response.substr(0, response.find("\r\n"));
}

// Counts the connections that reach 127.0.0.1:port.
class LoopbackListener {
public:
    // Nonblocking so accepted() can drain the backlog and stop at once when nothing is queued.
    explicit LoopbackListener(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(fd_, 16), 0);
    }
    ~LoopbackListener() { ::close(fd_); }
    // Accepts and closes every queued connection; accept fails with EAGAIN once the backlog is
    // empty, ending the loop.
    int accepted() {
        int n = 0;
        for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0; ++n)
            ::close(c);
        return n;
    }

private:
    int fd_ = -1;
};

class VlessServer {
public:
    // Writes a VLESS server document into the given folder and starts /usr/bin/v2ray on it;
    // callers wait for vlessPort to open rather than for the child.
    explicit VlessServer(const std::string &folder) {
        const std::string config = folder + "/vless-server.json";
        std::ofstream(config) << Json{
            {"log", {{"loglevel", "warning"}}},
            {"inbounds",
             Json::array(
                 {{{"listen", "127.0.0.1"},
                   {"port", vlessPort},
                   {"protocol", "vless"},
                   {"settings", {{"clients", Json::array({{{"id", userId}}})}, {"decryption", "none"}}},
                   {"streamSettings", {{"network", "tcp"}}}}})},
            {"outbounds", Json::array({{{"protocol", "freedom"}}})}};
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/usr/bin/v2ray", "v2ray", "-config", config.c_str(), nullptr);
            ::_exit(127);
        }
    }
    ~VlessServer() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

// The start's Xray document: SOCKS on 10808 and HTTP on 10809, both requiring the login, with all
// traffic sent over VLESS to the local server.
std::string clientDocument() {
    return Json{
        {"inbounds",
         Json::array(
             {{{"listen", "127.0.0.1"},
               {"port", 10808},
               {"protocol", "socks"},
               {"settings",
                {{"udp", true},
                 {"auth", "password"},
                 {"accounts", Json::array({{{"user", login.user}, {"pass", login.pass}}})}}},
               {"sniffing", {{"enabled", true}, {"destOverride", {"http", "tls", "quic"}}}}},
              {{"listen", "127.0.0.1"},
               {"port", 10809},
               {"protocol", "http"},
               {"settings", {{"accounts", Json::array({{{"user", login.user}, {"pass", login.pass}}})}}}}})},
        {"outbounds",
         Json::array(
             {{{"protocol", "vless"},
               {"tag", "proxy"},
               {"settings",
                {{"vnext",
                  Json::array({{{"address", "127.0.0.1"},
                                {"port", vlessPort},
                                {"users", Json::array({{{"id", userId}, {"encryption", "none"}}})}}})}}},
               {"streamSettings", {{"network", "tcp"}}}}})},
        {"stats", Json::object()}}
        .dump();
}

// A full VLESS round trip through real v2ray: the test internet must log the path requested
// through the SOCKS inbound, and status must report a running tunnel with no respawns.
TEST(EndToEnd, HttpThroughV2rayAsTheXrayCoreReachesTheServer) {
    HttpServer internet;
    ServiceOptions options;
    options.xray = V2RAY_WRAPPER;
    options.env["TESSARO_PROBE_ENDPOINTS"] = "127.0.0.1:" + std::to_string(internet.port()) + "=probe.test";
    ServiceRun run(options);
    VlessServer server(run.folder());
    // The server's config goes into the run's folder, and its port must be open before the start
    // is sent.
    ASSERT_TRUE(waitUntil([] { return portOpen(vlessPort); }, 10s));

    ASSERT_EQ(call({{"cmd", "start"}, {"xray", clientDocument()}, {"singbox", singboxDocument()}}),
              (Json{{"ok", true}}));
    const std::string response = getThroughSocks(internet.port(), "/through-the-tunnel");
    EXPECT_TRUE(response.starts_with("HTTP/1.1 200 OK")) << response;
    EXPECT_TRUE(response.ends_with("hello from the test internet\n")) << response;
    const auto lines = internet.requestLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GET /through-the-tunnel HTTP/1.1"), lines.end());
    EXPECT_EQ(call({{"cmd", "status"}}),
              (Json{{"guard", "tunnel"}, {"ok", true}, {"respawns", 0}, {"running", true}}));

    // v2ray runs under the cores' account.
    for (pid_t core : run.cores()) {
        struct stat st {};
        ASSERT_EQ(::stat(("/proc/" + std::to_string(core)).c_str(), &st), 0);
        EXPECT_NE(st.st_uid, 0u);
    }

    // Through the SOCKS inbound, the loopback ports of the service and of the control interface
    // lead nowhere, even with something listening there; other loopback ports still work.
    LoopbackListener formerServicePort(47811);
    for (std::uint16_t port : {std::uint16_t(47811), std::uint16_t(9090)})
        EXPECT_EQ(getThroughSocks(port, "/connections"), "") << port;
    EXPECT_EQ(formerServicePort.accepted(), 0);
    // A new GET to the test internet shows the refusals above did not come from a broken tunnel.
    EXPECT_TRUE(getThroughSocks(internet.port(), "/still-open").starts_with("HTTP/1.1 200 OK"));

    // Without the start's login, or with another, the tunnel is closed to other local users.
    EXPECT_EQ(getThroughSocks(internet.port(), "/no-login", std::nullopt), "");
    EXPECT_EQ(getThroughSocks(internet.port(), "/wrong-login", Login{login.user, "guess"}), "");
    // The same holds for the HTTP inbound.
    EXPECT_EQ(statusThroughHttp(internet.port()), "HTTP/1.1 200 OK");
    // The HTTP inbound answers a missing or wrong login with 407 instead of closing.
    for (const std::optional<Login> &other :
         {std::optional<Login>(), std::optional(Login{login.user, "guess"})})
        EXPECT_TRUE(statusThroughHttp(internet.port(), other).starts_with("HTTP/1.1 407"))
            << other.has_value();

    EXPECT_EQ(call({{"cmd", "stop"}}), (Json{{"ok", true}}));
    // After stop the SOCKS port must be closed and every core reaped.
    EXPECT_FALSE(portOpen(10808));
    EXPECT_TRUE(run.zombieChildren().empty());
}

} // namespace
} // namespace tessaro::svc::test
