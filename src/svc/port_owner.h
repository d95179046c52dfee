#pragma once
// Who listens on a local TCP port, from the kernel's socket tables (this network namespace's
// /proc/self/net/tcp and tcp6, readable under ProcSubset=pid too) and the
// descriptor links of a process: a port counts as a core's only when the core holds the socket.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tessaro::svc {

struct PortListener {
    uid_t uid = 0;
    unsigned long inode = 0;
};

// Every listening TCP socket on `port`, on any address, IPv4 or IPv6.
std::vector<PortListener> listenersOn(std::uint16_t port);

// Whether `pid` has the socket `inode` among its open descriptors.
bool holdsSocket(pid_t pid, unsigned long inode);

// The first of `ports` that something listens on, as "port P held by uid U"; empty when all are free.
std::string busyPort(const std::vector<std::uint16_t> &ports);

} // namespace tessaro::svc
