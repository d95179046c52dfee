#include "guard_rules.h"

#include <arpa/inet.h>
#include <charconv>

namespace tessaro::svc {
namespace {

// Kept out of the tunnel by design (LAN, link-local, multicast, broadcast), so never blocked.
constexpr const char *localIPv4 =
    "{ 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16, 224.0.0.0/4, 255.255.255.255 }";
constexpr const char *localIPv6 = "{ fc00::/7, fe80::/10, ff00::/8 }";
// Rejected rather than dropped: programs learn at once that the way is shut instead of waiting.
constexpr const char *refuse = "reject with icmpx type admin-prohibited";

std::string tableName() {
    return std::string(guardFamily) + " " + guardTable;
}

// Rules shared by the output and forward chains, after the chain's own exceptions.
void appendCommonTail(std::string &out) {
    // Replies of connections that came in (a local server, a game host) keep flowing.
    out += "\t\tct direction reply accept\n";
    // Name queries to anything but the tunnel would tell the resolver (usually the LAN router)
    // every name: the tunnel takes port 53 while it is up, so outside it they are refused.
    out += "\t\tmeta l4proto { tcp, udp } th dport { 53, 853 } ";
    out += refuse;
    out += "\n";
    out += std::string("\t\tip daddr ") + localIPv4 + " accept\n";
    out += std::string("\t\tip6 daddr ") + localIPv6 + " accept\n";
    out += "\t\tudp sport 68 udp dport 67 accept\n";
    out += "\t\tudp sport 546 udp dport 547 accept\n";
    out += "\t\ticmpv6 type { nd-router-solicit, nd-router-advert, nd-neighbor-solicit, nd-neighbor-advert, "
           "nd-redirect } accept\n";
}

} // namespace

std::optional<ProbeTarget> parseProbeTarget(const std::string &text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string address = text.substr(0, colon);
    in_addr parsed{};
    char canonical[INET_ADDRSTRLEN];
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1 ||
        ::inet_ntop(AF_INET, &parsed, canonical, sizeof canonical) == nullptr || address != canonical)
        return std::nullopt;
    std::uint16_t port = 0;
    const char *first = text.data() + colon + 1, *last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, port);
    if (ec != std::errc{} || end != last || first == last || port == 0) return std::nullopt;
    return ProbeTarget{address, port};
}

std::string guardScript(const GuardRules &rules) {
    const std::string tun = "\"" + rules.tunInterface + "\"";
    const bool probes = rules.ownerUid && !rules.probeTargets.empty();
    std::string out;
    // Creating it first makes the delete succeed whether or not an earlier table exists.
    out += "table " + tableName() + "\n";
    out += "delete table " + tableName() + "\n";
    out += "table " + tableName() + " {\n";
    if (probes) {
        out += "\tset probe_targets {\n\t\ttype ipv4_addr . inet_service\n\t\telements = { ";
        for (std::size_t i = 0; i < rules.probeTargets.size(); ++i) {
            if (i > 0) out += ", ";
            out += rules.probeTargets[i].address + " . " + std::to_string(rules.probeTargets[i].port);
        }
        out += " }\n\t}\n";
    }
    out += "\tchain output {\n\t\ttype filter hook output priority filter; policy accept;\n";
    out += "\t\toifname \"lo\" accept\n";
    out += "\t\toifname " + tun + " accept\n";
    // The cores reach the server and carry the excluded programs and sites out directly.
    out += "\t\tmeta skuid " + std::to_string(rules.coreUid) + " accept\n";
    appendCommonTail(out);
    if (probes)
        out += "\t\tmeta skuid " + std::to_string(*rules.ownerUid) +
               " ip daddr . tcp dport @probe_targets accept\n";
    out += std::string("\t\t") + refuse + "\n\t}\n";
    out += "\tchain forward {\n\t\ttype filter hook forward priority filter; policy accept;\n";
    out += "\t\toifname " + tun + " accept\n";
    appendCommonTail(out);
    out += std::string("\t\t") + refuse + "\n\t}\n";
    out += "}\n";
    return out;
}

std::string guardRemovalScript() {
    return "table " + tableName() + "\ndelete table " + tableName() + "\n";
}

} // namespace tessaro::svc
