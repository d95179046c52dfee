#pragma once
// The tunnel's byte totals, read from sing-box's control interface on the service's behalf: the
// control secret never leaves root and the cores.

#include <optional>
#include <string>
#include <sys/types.h>

namespace tessaro::svc {

struct Traffic {
    double down = 0;
    double up = 0;
};

// "downloadTotal" and "uploadTotal" of GET /connections, asked of the control port only once the
// process `singbox` is seen to hold its listening socket (so the secret reaches no one else);
// nullopt when it does not or no JSON object comes back within the time.
std::optional<Traffic> readTraffic(pid_t singbox, const std::string &secret);

} // namespace tessaro::svc
