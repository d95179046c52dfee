#include "control_api.h"

#include "json_text.h"
#include "net.h"
#include "port_owner.h"
#include "settings.h"

#include <sys/socket.h>
#include <unistd.h>

namespace tessaro::svc {
namespace {

constexpr Millis controlTimeout{1000};
// The reply lists every open connection; past this the reading is given up.
constexpr std::size_t maxReplyBytes = 8 * 1024 * 1024;

bool heldBy(pid_t pid) {
    for (const PortListener &listener : listenersOn(singboxControlPort))
        if (holdsSocket(pid, listener.inode)) return true;
    return false;
}

std::optional<std::string> askControl(int fd, const std::string &request) {
    if (!sendAll(fd, request)) return std::nullopt;
    setReceiveTimeout(fd, controlTimeout);
    std::string reply;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) return reply;
        if (n < 0 || reply.size() + static_cast<std::size_t>(n) > maxReplyBytes) return std::nullopt;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

std::optional<Traffic> readTraffic(pid_t singbox, const std::string &secret) {
    const int fd = connectTcp(protocol::coreLoopback, singboxControlPort, controlTimeout);
    if (fd < 0) return std::nullopt;
    // Checked after connecting: a listener seen now took this connection, and only a process of
    // the cores' account could share the port with it.
    std::optional<std::string> reply;
    if (heldBy(singbox))
        reply = askControl(fd, "GET /connections HTTP/1.0\r\nHost: " + std::string(protocol::coreLoopback) +
                                   "\r\nAuthorization: Bearer " + secret + "\r\n\r\n");
    ::close(fd);
    if (!reply) return std::nullopt;
    const std::size_t body = reply->find("\r\n\r\n");
    if (body == std::string::npos) return std::nullopt;
    // Only the top level is kept: the connection list may be long.
    const Json doc = Json::parse(
        reply->begin() + static_cast<std::ptrdiff_t>(body + 4), reply->end(),
        [](int depth, Json::parse_event_t, Json &) { return depth <= 1; }, false);
    if (!doc.is_object()) return std::nullopt;
    const auto number = [&](const char *key) {
        const auto it = doc.find(key);
        return it != doc.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    return Traffic{number("downloadTotal"), number("uploadTotal")};
}

} // namespace tessaro::svc
