#pragma once
// Errors that reach the client as the "error" text of a reply.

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
inline constexpr const char *badRequest = "bad_request";
inline constexpr const char *unknownCmd = "unknown_cmd";
inline constexpr const char *forbidden = "forbidden";
inline constexpr const char *badConfig = "bad_config";
inline constexpr const char *noDir = "no_dir";
inline constexpr const char *noCoreUser = "no_core_user";
inline constexpr const char *notStarted = "not_started";
inline constexpr const char *xrayNotStarted = "xray_not_started";
inline constexpr const char *tunSlow = "tun_slow";
inline constexpr const char *singboxFailed = "sing-box не запустился";
inline constexpr const char *singboxStopped = "sing-box остановился: ";
inline constexpr const char *guardFailed = "guard_failed";
} // namespace errors

// The operating system's description of `err`, e.g. "No such file or directory (os error 2)".
SvcError osError(int err);

// "<core>: <system error text>", for a core that cannot be launched.
SvcError launchError(const std::string &core, int err);

} // namespace tessaro::svc
