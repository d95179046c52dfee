/*
 * Tries each endpoint in order with a raw HTTP HEAD over TCP and succeeds on the first reply that
 * begins with an HTTP/1 status line. Connecting and the first read each have their own time limit.
 */
#include "probe.h"

#include "net.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaro::svc {
namespace {

constexpr Millis connectTimeout{1500};
constexpr Millis answerTimeout{2500};

bool answers(const ProbeEndpoint &endpoint) {
    const int fd = connectTcp(endpoint.address, endpoint.port, connectTimeout);
    if (fd < 0) return false;
    setReceiveTimeout(fd, answerTimeout);
    bool ok = false;
    if (sendAll(fd, "HEAD / HTTP/1.1\r\nHost: " + endpoint.host + "\r\nConnection: close\r\n\r\n")) {
        char buffer[16];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) < 0 && errno == EINTR) {
        }
        // Seven bytes are the least that can hold "HTTP/1."; only the first recv is checked, so a
        // reply whose first segment is shorter counts as no answer.
        ok = n >= 7 && std::string_view(buffer, static_cast<std::size_t>(n)).starts_with("HTTP/1.");
    }
    ::close(fd);
    return ok;
}

} // namespace

bool probeInternet(const std::vector<ProbeEndpoint> &endpoints) {
    for (const ProbeEndpoint &endpoint : endpoints) {
        if (answers(endpoint)) return true;
    }
    return false;
}

} // namespace tessaro::svc
