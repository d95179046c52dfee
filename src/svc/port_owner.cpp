/*
 * Finds the TCP sockets listening on a given port by reading the kernel's /proc tables for IPv4
 * and IPv6 in this process's network namespace, and records each one's uid and inode. holdsSocket
 * matches such an inode against the descriptor links of one process. busyPort uses listenersOn to
 * name the first port in a list that someone is listening on.
 */
#include "port_owner.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tessaro::svc {
namespace {

// The kernel's hex state code for a listening socket.
constexpr const char *listenState = "0A";

// One table: "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...",
// addresses as hex "ADDR:PORT".
void collect(const char *table, std::uint16_t port, std::vector<PortListener> &out) {
    std::ifstream in(table);
    std::string line;
    // The header is read and discarded. An unreadable table yields no lines and adds nothing.
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        unsigned long uid = 0, timeout = 0, inode = 0;
        // Lines with fewer fields than this are skipped.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
              timeout >> inode))
            continue;
        const std::size_t colon = local.rfind(':');
        if (state != listenState || colon == std::string::npos) continue;
        // The port is the hex text after the last colon: "0100007F:0050" gives 0x50, which is 80.
        if (std::stoul(local.substr(colon + 1), nullptr, 16) != port) continue;
        out.push_back({static_cast<uid_t>(uid), inode});
    }
}

} // namespace

std::vector<PortListener> listenersOn(std::uint16_t port) {
    std::vector<PortListener> found;
    // IPv4 listeners come first, then IPv6, so one port can appear twice.
    collect("/proc/self/net/tcp", port, found);
    collect("/proc/self/net/tcp6", port, found);
    return found;
}

bool holdsSocket(pid_t pid, unsigned long inode) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool held = false;
    // A missing process or unreadable folder has already returned false. "." and ".." are skipped.
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        char target[64];
        // readlinkat adds no NUL, so the link is compared with its length. The 64-byte buffer
        // holds any "socket:[inode]" link.
        const ssize_t n = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target);
        if (n > 0 && std::string_view(target, static_cast<std::size_t>(n)) == wanted) {
            held = true;
            break;
        }
    }
    ::closedir(dir);
    return held;
}

std::string busyPort(const std::vector<std::uint16_t> &ports) {
    for (const std::uint16_t port : ports) {
        const auto held = listenersOn(port);
        // Only the first listener's uid is reported. An empty result means none of the ports is
        // held.
        if (!held.empty())
            return "port " + std::to_string(port) + " held by uid " + std::to_string(held[0].uid);
    }
    return {};
}

} // namespace tessaro::svc
