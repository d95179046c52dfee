#pragma once
// Whether a target named in a document would reach this machine: addresses parsed as the
// resolver and the kernel read them, not compared as text.

#include <string_view>

namespace tessaro::svc {

// A loopback or unspecified address in any notation (IPv4 in the resolver's short and numeric
// forms, IPv6 with or without brackets, IPv4-mapped and -compatible), or a name that resolves
// to this machine without asking a server ("localhost" and its variants in any case, this
// machine's own name). Zoned IPv6 addresses count as local too.
bool isLocalHost(std::string_view host);

// The host of "host", "host:port", "[v6]:port" or a bare IPv6 address.
std::string_view hostOf(std::string_view target);

// The host of "scheme://[user@]host[:port][/path]"; the whole text when there is no scheme.
std::string_view urlHost(std::string_view url);

} // namespace tessaro::svc
