/*
 * Decides whether a host or URL target reaches this machine. The host is first cut out of its URL
 * or host:port form, then lowered and stripped of brackets and trailing dots. It is then tried as
 * an IPv4 address in the resolver's forms, then as IPv6, and finally as a name. Both IPv4 and
 * embedded IPv4 addresses count as local when their first octet is 127 or 0.
 */
#include "local_address.h"

#include <arpa/inet.h>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

namespace tessaro::svc {
namespace {

// Lowers ASCII letters only. Other bytes pass through unchanged.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool isLocalIpv4(in_addr_t networkOrder) {
    const std::uint32_t a = ntohl(networkOrder);
    return (a >> 24) == 127 || (a >> 24) == 0; // loopback; "this network" (0.0.0.0 reaches local)
}

bool isLocalName(const std::string &name) {
    if (name == "localhost" || name.ends_with(".localhost") || name == "localhost.localdomain" ||
        name == "ip6-localhost" || name == "ip6-loopback")
        return true;
    char own[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the buffer keeps a terminating NUL even if the name is truncated.
    // An empty own name never matches.
    return ::gethostname(own, sizeof own - 1) == 0 && own[0] != '\0' && name == lowered(own);
}

} // namespace

bool isLocalHost(std::string_view host) {
    // Brackets are stripped only as a pair, so "[::1]" becomes "::1".
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    std::string name = lowered(host);
    // A fully qualified name ends in a dot: "localhost." and "localhost.." both become
    // "localhost".
    while (name.ends_with('.'))
        name.pop_back();
    // Any '%' means a zone, as in "fe80::1%eth0", and is treated as local without parsing.
    if (name.find('%') != std::string::npos) return true;
    in_addr v4{};
    // inet_aton takes what the resolver takes: "127.1", "0x7f.0.0.1", "2130706433".
    if (::inet_aton(name.c_str(), &v4) != 0) return isLocalIpv4(v4.s_addr);
    in6_addr v6{};
    if (::inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_UNSPECIFIED(&v6)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&v6) || IN6_IS_ADDR_V4COMPAT(&v6)) {
            in_addr_t embedded;
            std::memcpy(&embedded, v6.s6_addr + 12, sizeof embedded);
            return isLocalIpv4(embedded);
        }
        return false;
    }
    return isLocalName(name);
}

std::string_view hostOf(std::string_view target) {
    if (target.starts_with('[')) {
        const std::size_t close = target.find(']');
        // An unclosed bracket returns the whole text.
        return close == std::string_view::npos ? target : target.substr(0, close + 1);
    }
    const std::size_t colon = target.find(':');
    // Only a single colon marks a port: "example.com:443" gives "example.com", while "::1" has
    // several colons and is returned whole.
    if (colon != std::string_view::npos && target.find(':', colon + 1) == std::string_view::npos)
        return target.substr(0, colon);
    return target; // no port, or a bare IPv6 address
}

std::string_view urlHost(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return url;
    std::string_view authority = url.substr(scheme + 3);
    // The authority ends at the first '/', '?' or '#'.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    return hostOf(authority);
}

} // namespace tessaro::svc
