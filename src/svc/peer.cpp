#include "peer.h"

#include "net.h"

#include <cerrno>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaro::svc {
namespace {

struct DiagRequest {
    nlmsghdr header;
    inet_diag_req_v2 body;
};

// The peer's socket seen from its own side: local = the peer's address, remote = ours.
DiagRequest requestFor(const sockaddr_in &ours, const sockaddr_in &theirs) {
    DiagRequest req{};
    req.header.nlmsg_len = sizeof req;
    req.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    req.header.nlmsg_flags = NLM_F_REQUEST;
    req.body.sdiag_family = AF_INET;
    req.body.sdiag_protocol = IPPROTO_TCP;
    req.body.idiag_states = ~0U;
    req.body.id.idiag_sport = theirs.sin_port;
    req.body.id.idiag_dport = ours.sin_port;
    req.body.id.idiag_src[0] = theirs.sin_addr.s_addr;
    req.body.id.idiag_dst[0] = ours.sin_addr.s_addr;
    req.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    req.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return req;
}

} // namespace

std::optional<uid_t> peerUid(int connection) {
    sockaddr_in ours{}, theirs{};
    socklen_t len = sizeof ours;
    if (::getsockname(connection, reinterpret_cast<sockaddr *>(&ours), &len) != 0 ||
        ours.sin_family != AF_INET)
        return std::nullopt;
    len = sizeof theirs;
    if (::getpeername(connection, reinterpret_cast<sockaddr *>(&theirs), &len) != 0 ||
        theirs.sin_family != AF_INET)
        return std::nullopt;

    const int nl = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (nl < 0) return std::nullopt;
    setReceiveTimeout(nl, std::chrono::seconds(1));
    std::optional<uid_t> uid;
    const DiagRequest req = requestFor(ours, theirs);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(nl, &req, sizeof req, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) ==
        static_cast<ssize_t>(sizeof req)) {
        alignas(nlmsghdr) char buffer[8192];
        ssize_t n;
        while ((n = ::recv(nl, buffer, sizeof buffer, 0)) < 0 && errno == EINTR) {
        }
        auto *msg = reinterpret_cast<nlmsghdr *>(buffer);
        if (n > 0 && NLMSG_OK(msg, static_cast<unsigned>(n)) && msg->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            msg->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto *diag = static_cast<const inet_diag_msg *>(NLMSG_DATA(msg));
            if (diag->id.idiag_sport == theirs.sin_port && diag->id.idiag_dport == ours.sin_port)
                uid = diag->idiag_uid;
        }
    }
    ::close(nl);
    return uid;
}

} // namespace tessaro::svc
