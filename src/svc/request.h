#pragma once
// The command protocol: one request line in, one compact JSON reply line out.

#include "control_api.h"
#include "error.h"
#include "guard_rules.h"
#include "json_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::svc {

struct Status {
    bool running = false;
    std::uint32_t respawns = 0;
    std::string guard = protocol::guard::off; // the firewall guard's mode
};

// What "start" asks of the firewall guard: whether it stays after a give-up ("strict") and the
// servers the owner's latency probes may reach outside the tunnel ("probe": ["ip:port", …]).
struct GuardRequest {
    bool strict = false;
    std::vector<ProbeTarget> probeTargets;
};

// What the commands do; "ping" needs nothing of it.
class Commands {
public:
    virtual ~Commands() = default;
    virtual std::optional<SvcError> start(const std::string &xray, const std::string &singbox,
                                          const GuardRequest &guard) = 0;
    virtual void stop() = 0;
    virtual Status status() = 0;
    virtual std::optional<Json> takeExit() = 0;
    // The tunnel's byte totals; nullopt when sing-box is not running or does not answer.
    virtual std::optional<Traffic> traffic() = 0;
};

// Collects one request line from received chunks: up to and including the first "\n", at most
// 1 MiB (a longer line is cut there and fails to parse); bytes after the line are ignored.
class RequestLine {
public:
    // True once the line is complete; later chunks are not wanted.
    bool add(std::string_view chunk);
    const std::string &bytes() const { return bytes_; }

private:
    std::string bytes_;
    bool complete_ = false;
};

// The reply line (with its "\n") to a request line, or nullopt when the line is not UTF-8 text.
std::optional<std::string> replyTo(std::string_view line, Commands &commands);

// A reply carrying an error text, and its detail when there is one.
std::string errorReply(const std::string &error, const std::string &detail = {});

} // namespace tessaro::svc
