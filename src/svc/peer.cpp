/*
 * Reads the connecting process's uid with SO_PEERCRED. A failed or short read yields no uid.
 */
#include "peer.h"

#include <sys/socket.h>

namespace tessaro::svc {

std::optional<uid_t> peerUid(int connection) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

} // namespace tessaro::svc
