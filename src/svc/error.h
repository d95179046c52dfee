#pragma once
// Errors that reach the client as the "error" text of a reply.

#include "protocol/service_protocol.h"

#include <string>

namespace tessaro::svc {

struct SvcError {
    SvcError(std::string t, std::string d = {})
        : text(std::move(t))
        , detail(std::move(d)) {}

    std::string text;
    std::string detail; // sent as "detail" when not empty
};

namespace errors {
using namespace protocol::error;
// Texts the application shows as they are.
inline constexpr const char *singboxFailed = "sing-box не запустился";
inline constexpr const char *singboxStopped = "sing-box остановился: ";
} // namespace errors

// The operating system's description of `err`, e.g. "No such file or directory (os error 2)".
SvcError osError(int err);

// "<core>: <system error text>", for a core that cannot be launched.
SvcError launchError(const std::string &core, int err);

} // namespace tessaro::svc
