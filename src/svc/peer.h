#pragma once
// Who is on the other end of an accepted loopback TCP connection.

#include <optional>
#include <sys/types.h>

namespace tessaro::svc {

// The owner uid of the peer's socket, asked from the kernel (sock_diag) by the connection's
// addresses; nullopt when the kernel does not say.
std::optional<uid_t> peerUid(int connection);

} // namespace tessaro::svc
