#pragma once
// The last real address seen for every probed host. While the VPN is on, the system resolver hands
// out fake addresses from sing-box's range; probes then fall back to what was seen before.

#include <optional>
#include <string>

namespace tessaro {

// An address from the range sing-box answers with (198.18.0.0/15).
bool isFakeAddress(const std::string &numeric);

namespace addressCache {
void remember(const std::string &host, const std::string &numeric);
std::optional<std::string> lookup(const std::string &host);
} // namespace addressCache

} // namespace tessaro
