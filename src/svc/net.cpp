/*
 * Blocking socket helpers. connectTcp connects without blocking so that it can bound the wait with
 * poll, then switches the socket back to blocking mode. sendAll loops until every byte is sent.
 * setReceiveTimeout turns milliseconds into the timeval that SO_RCVTIMEO expects.
 */
#include "net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaro::svc {

int connectTcp(const std::string &ipv4, std::uint16_t port, std::chrono::milliseconds timeout) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, ipv4.c_str(), &addr.sin_addr) != 1) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // A non-blocking connect usually returns EINPROGRESS. Any other failure is final.
    bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        // poll reports the socket writable when the connect ends, whether it succeeded or failed,
        // so SO_ERROR decides which. A timeout makes poll return 0.
        connected = ::poll(&p, 1, static_cast<int>(timeout.count())) == 1 &&
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
    if (!connected) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // Each send is capped at INT_MAX bytes, and later passes send the rest.
        const std::size_t chunk = std::min<std::size_t>(data.size(), INT_MAX);
        const ssize_t n = ::send(fd, data.data(), chunk, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void setReceiveTimeout(int fd, std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    // The timeout is split into seconds and microseconds: 2500 ms gives 2 s and 500000 µs.
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

} // namespace tessaro::svc
