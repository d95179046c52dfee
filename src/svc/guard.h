#pragma once
// The firewall guard: our nftables table, raised before the cores start and kept across their
// restarts, so nothing leaves outside the tunnel in the gaps. Applied with the `nft` program.
// Not thread-safe: the service calls it under its state lock.

#include "error.h"
#include "guard_rules.h"

#include <string>

namespace tessaro::svc {

enum class GuardMode {
    off,         // no table of ours
    tunnel,      // up while the VPN is meant to be on; removed when the service gives up
    strict,      // up while the VPN is meant to be on, and after a give-up until "stop"
    unavailable, // the last start could not raise it (no nft, no kernel support)
};

const char *guardModeText(GuardMode mode);

class Guard {
public:
    explicit Guard(std::string nftProgram)
        : nft_(std::move(nftProgram)) {}

    // Installs or replaces the table. On failure the mode is `unavailable` and the error is
    // guard_failed with nft's message as detail.
    std::optional<SvcError> raise(const GuardRules &rules, bool strict);
    // Removes the table (also one left by an earlier, killed service); the mode becomes off.
    void lower();
    GuardMode mode() const { return mode_; }

private:
    std::string nft_;
    GuardMode mode_ = GuardMode::off;
};

// Runs `nft -f -` with `script` on its standard input: its first line of error output, empty on
// success; "<program>: <system error>" when it cannot run.
std::optional<std::string> runNftScript(const std::string &nft, const std::string &script);

} // namespace tessaro::svc
