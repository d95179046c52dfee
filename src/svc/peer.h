#pragma once
// Who is on the other end of a local (Unix) stream socket, as the kernel recorded it at connect.

#include <optional>
#include <sys/types.h>

namespace tessaro::svc {

// The peer's uid from SO_PEERCRED; nullopt when the kernel does not say.
std::optional<uid_t> peerUid(int connection);

} // namespace tessaro::svc
