#include "listener.h"

#include "net.h"
#include "peer.h"
#include "request.h"
#include "service_commands.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tessaro::svc {
namespace {

constexpr int backlog = 128;
constexpr std::chrono::seconds bindRetry{1};
// Pause after accept fails for want of descriptors or memory, instead of spinning on the error.
constexpr Millis acceptPause{10};

int bindListener(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// nullopt when a receive fails or times out before the line is complete.
std::optional<std::string> readRequestLine(int fd) {
    RequestLine request;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0 || request.add(std::string_view(buffer, static_cast<std::size_t>(n))))
            return request.bytes();
    }
}

bool allowed(const Settings &settings, std::optional<uid_t> uid) {
    return uid && (*uid == 0 || uid == settings.ownerUid);
}

// Serves one accepted connection: peer check, one request line, one reply; then closes it.
void serveConnection(int fd, ServiceState &state) {
    setReceiveTimeout(fd, receiveTimeout);
    if (!allowed(state.settings, peerUid(fd))) {
        // Refused before any command runs; the request is still read so that closing does not
        // reset the connection under the reply.
        sendAll(fd, errorReply(errors::forbidden));
        ::shutdown(fd, SHUT_WR);
        readRequestLine(fd);
    } else if (const auto line = readRequestLine(fd)) {
        ServiceCommands commands(state);
        if (const auto reply = replyTo(*line, commands)) sendAll(fd, *reply);
    }
    ::close(fd);
}

[[noreturn]] void listen(std::shared_ptr<ServiceState> state) {
    int server;
    while ((server = bindListener(state->settings.port)) < 0)
        std::this_thread::sleep_for(bindRetry);
    for (;;) {
        const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(acceptPause);
            continue;
        }
        std::thread([fd, state] { serveConnection(fd, *state); }).detach();
    }
}

} // namespace

void startListener(std::shared_ptr<ServiceState> state) {
    std::thread(listen, std::move(state)).detach();
}

} // namespace tessaro::svc
