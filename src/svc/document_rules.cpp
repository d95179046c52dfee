/*
 * Checks each core's parsed JSON document against allow-lists and returns the dotted path of the
 * first thing refused, or nullopt. refusedXrayKey and refusedSingboxKey go through the top-level
 * sections in a fixed order. They pass each array element to a per-kind checker through eachOf,
 * and use deepRefusal to scan whole subtrees for refused keys, local-socket targets and routing
 * databases named by path. Paths are built with the two at overloads, so a result reads like
 * "outbounds[1].settings.redirect". The first finding ends the check, so only the earliest problem
 * in that order is reported.
 */
#include "document_rules.h"

#include "local_address.h"
#include "settings.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace tessaro::svc {
namespace {

using Keys = std::initializer_list<std::string_view>;
using Found = std::optional<std::string>;

// The comparison is exact and case-sensitive, unlike oneOfFolded below.
bool oneOf(std::string_view value, Keys allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Both cores decode JSON as Go does: a key matches a field whatever its case. Keys refused or
// looked for below allow-listed objects are therefore compared folded.
bool sameFolded(std::string_view a, std::string_view b) {
    // Only ASCII A to Z are folded: "Redirect" equals "redirect", but other bytes must match
    // exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool oneOfFolded(std::string_view value, Keys keys) {
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return sameFolded(value, k); });
}

// The value of the first key of `object` equal to `key` when folded; nullptr when none.
const Json *foldedMember(const Json &object, std::string_view key) {
    // A value that is not an object gives nullptr, and every caller treats nullptr as nothing to
    // check.
    if (!object.is_object()) return nullptr;
    // Returns the first member, in the object's iteration order, whose name folds equal to key.
    for (const auto &[name, value] : object.items())
        if (sameFolded(name, key)) return &value;
    return nullptr;
}

std::string at(const std::string &path, const std::string &key) {
    // The root path is empty, so top-level keys get no leading dot: at("", "inbounds") is
    // "inbounds", and at("inbounds[0]", "port") is "inbounds[0].port".
    return path.empty() ? key : path + "." + key;
}

std::string at(const std::string &path, std::size_t index) {
    // Example: at("outbounds", 2) gives "outbounds[2]".
    return path + "[" + std::to_string(index) + "]";
}

// The first key of `object` outside `allowed`.
Found unknownKey(const Json &object, const std::string &path, Keys allowed) {
    // A value that is not an object is refused at its own path, so a string where an object
    // belongs is reported as, for example, "inbounds[0]".
    if (!object.is_object()) return path;
    // Keys are compared exactly here, so a key that differs from an allowed one only by case is
    // refused.
    for (const auto &[key, value] : object.items())
        if (!oneOf(key, allowed)) return at(path, key);
    return std::nullopt;
}

// Each element of the array at `object[key]` (absent is fine) checked by `check`.
template <class Check>
Found eachOf(const Json &object, const std::string &path, const char *key, Check check) {
    const auto it = object.find(key);
    // An absent array is accepted; a value that is present but not an array is refused at its own
    // path.
    if (it == object.end()) return std::nullopt;
    const std::string here = at(path, key);
    if (!it->is_array()) return here;
    for (std::size_t i = 0; i < it->size(); ++i)
        if (Found f = check((*it)[i], at(here, i))) return f;
    return std::nullopt;
}

// A target from which a core would reach a local socket instead of a network address.
bool isLocalSocket(const Json &value) {
    // Non-strings never count as local sockets; the strings caught are those starting with "/",
    // "@" or "unix:".
    if (!value.is_string()) return false;
    const std::string &text = value.get_ref<const std::string &>();
    return text.starts_with("/") || text.starts_with("@") || text.starts_with("unix:");
}

// A routing database named by a path ("ext:../../x.dat:tag") instead of a file in the asset folder.
bool isFileReference(const std::string &text) {
    // Example: "ext:../x.dat:tag" and "ext:/etc/x.dat:tag" match, while "ext:geo.dat:tag" and
    // "geoip:cn" do not.
    return text.starts_with("ext") &&
           (text.find('/') != std::string::npos || text.find("..") != std::string::npos);
}

// Anywhere below `value`: a key from `refused`, a local socket as "address", "server" or
// "redirect", or a routing database outside the asset folder.
Found deepRefusal(const Json &value, const std::string &path, Keys refused) {
    if (value.is_object()) {
        for (const auto &[key, child] : value.items()) {
            // Keys are checked before the walk descends, so a refused key is reported at its own
            // path, not at something inside it.
            if (oneOfFolded(key, refused)) return at(path, key);
            // This test applies at every depth and ignores case, so an "Address" of "/tmp/s" deep
            // inside an object is refused.
            if (oneOfFolded(key, {"address", "server", "redirect"}) && isLocalSocket(child))
                return at(path, key);
            if (Found f = deepRefusal(child, at(path, key), refused)) return f;
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            if (Found f = deepRefusal(value[i], at(path, i), refused)) return f;
    } else if (value.is_string() && isFileReference(value.get_ref<const std::string &>())) {
        return path;
    }
    return std::nullopt;
}

// A target (host or host:port) that is not a string or that reaches this machine.
bool isLocalTarget(const Json *value) {
    // A target that is not a string counts as local, so a number or object in that slot is refused
    // rather than skipped.
    return !value->is_string() || isLocalHost(hostOf(value->get_ref<const std::string &>()));
}

bool isNumber(const Json &value, std::uint16_t expected) {
    // Only an unsigned integer matches, so 10808.0 or the string "10808" would not match 10808.
    return value.is_number_unsigned() && value.get<std::uint64_t>() == expected;
}

// --- Xray ---

bool hasLogin(const Json &accounts) {
    // An account field counts only as a present, non-empty string.
    const auto filled = [](const Json &account, const char *key) {
        const auto it = account.find(key);
        return it != account.end() && it->is_string() && !it->get_ref<const std::string &>().empty();
    };
    return accounts.is_array() && !accounts.empty() &&
           std::all_of(accounts.begin(), accounts.end(), [&](const Json &account) {
               // Every account must be an object with exactly the keys user and pass; an empty
               // list or a non-array fails.
               return account.is_object() && account.size() == 2 && filled(account, "user") &&
                      filled(account, "pass");
           });
}

Found xrayInbound(const Json &inbound, const std::string &path) {
    if (Found f = unknownKey(inbound, path, {"tag", "protocol", "listen", "port", "settings", "sniffing"}))
        return f;
    // An absent protocol becomes null, which equals neither name and is refused.
    const auto protocol = inbound.value("protocol", Json());
    if (protocol != "socks" && protocol != "http") return at(path, "protocol");
    if (inbound.value("listen", Json()) != "127.0.0.1") return at(path, "listen");
    const Json port = inbound.value("port", Json());
    // The port must be one of the two ports the service reserves for Xray's inbounds.
    if (!isNumber(port, xrayPort) && !isNumber(port, xrayHttpPort)) return at(path, "port");
    const auto settings = inbound.find("settings");
    // Settings are required, because the login checks below need them.
    if (settings == inbound.end()) return at(path, "settings");
    const std::string here = at(path, "settings");
    if (Found f = unknownKey(*settings, here,
                             {"auth", "accounts", "udp", "ip", "userLevel", "allowTransparent", "timeout"}))
        return f;
    // Any local user can reach these ports: each one takes only the per-start login.
    if (protocol == "socks" && settings->value("auth", Json()) != "password") return at(here, "auth");
    // An http inbound skips the auth check but still needs accounts; hasLogin demands at least one
    // complete user and pass pair.
    if (!hasLogin(settings->value("accounts", Json()))) return at(here, "accounts");
    return std::nullopt;
}

Found xrayOutbound(const Json &outbound, const std::string &path) {
    if (Found f = unknownKey(outbound, path,
                             {"tag", "protocol", "settings", "streamSettings", "proxySettings", "mux",
                              "targetStrategy", "domainStrategy"}))
        return f;
    const auto protocol = outbound.value("protocol", Json());
    // An absent or non-string protocol fails the is_string test and is refused.
    if (!protocol.is_string() || !oneOf(protocol.get_ref<const std::string &>(),
                                        {"vless", "vmess", "trojan", "shadowsocks", "socks", "http",
                                         "freedom", "blackhole", "dns", "wireguard", "hysteria"}))
        return at(path, "protocol");
    // A freedom redirect skips routing, and with it the rule that guards the loopback ports; a dns
    // outbound sends its queries wherever its address says.
    if (const auto settings = outbound.find("settings"); settings != outbound.end()) {
        // A dns outbound is checked on its "address" and every other protocol on its "redirect".
        // Both are looked up ignoring case, since the core would read "Redirect" too.
        const char *target = protocol == "dns" ? "address" : "redirect";
        // A target is refused when it is not a string or when isLocalHost reports the host part of
        // it as this machine.
        if (const Json *value = foldedMember(*settings, target); value != nullptr && isLocalTarget(value))
            return at(at(path, "settings"), target);
    }
    const auto stream = outbound.find("streamSettings");
    if (stream != outbound.end()) {
        if (Found f =
                unknownKey(*stream, at(path, "streamSettings"),
                           {"network", "security", "tlsSettings", "realitySettings", "rawSettings",
                            "tcpSettings", "wsSettings", "grpcSettings", "xhttpSettings", "splithttpSettings",
                            "httpupgradeSettings", "kcpSettings", "httpSettings", "quicSettings", "sockopt"}))
            return f;
        // An absent network counts as "tcp", which is allowed; a non-string is refused.
        const auto network = stream->value("network", Json("tcp"));
        if (!network.is_string() || !oneOf(network.get_ref<const std::string &>(),
                                           {"tcp", "raw", "ws", "grpc", "xhttp", "splithttp", "httpupgrade",
                                            "kcp", "mkcp", "http", "h2", "quic"}))
            return at(at(path, "streamSettings"), "network");
    }
    // Keys under which Xray reads or writes files, or reaches a local socket.
    return deepRefusal(outbound, path,
                       {"certificateFile", "keyFile", "masterKeyLog", "dsSettings", "fallbacks"});
}

// The probe targets of both observatories: never this machine.
Found observatoryProbes(const Json &doc) {
    // A missing probe setting passes; one that is present but is not a string is refused.
    const auto probeAt = [](const Json *url) {
        return url != nullptr &&
               (!url->is_string() || isLocalHost(urlHost(url->get_ref<const std::string &>())));
    };
    if (const auto o = doc.find("observatory"); o != doc.end() && probeAt(foldedMember(*o, "probeURL")))
        return std::string("observatory.probeURL");
    if (const auto b = doc.find("burstObservatory"); b != doc.end()) {
        // Both keys are looked up ignoring case, because the core would accept either spelling.
        const Json *ping = foldedMember(*b, "pingConfig");
        if (ping != nullptr && probeAt(foldedMember(*ping, "destination")))
            return std::string("burstObservatory.pingConfig.destination");
    }
    return std::nullopt;
}

// --- sing-box ---

Found singboxInbound(const Json &inbound, const std::string &path) {
    if (Found f = unknownKey(inbound, path,
                             {"type", "tag", "address", "inet4_address", "mtu", "auto_route", "strict_route",
                              "stack", "route_address", "route_exclude_address", "interface_name",
                              "endpoint_independent_nat", "udp_timeout"}))
        return f;
    // Only tun inbounds are allowed; an absent type becomes null and is refused.
    if (inbound.value("type", Json()) != "tun") return at(path, "type");
    return std::nullopt;
}

Found singboxOutbound(const Json &outbound, const std::string &path) {
    const auto type = outbound.value("type", Json());
    if (type == "socks") {
        if (Found f = unknownKey(outbound, path,
                                 {"type", "tag", "server", "server_port", "version", "username", "password"}))
            return f;
        if (outbound.value("server", Json()) != "127.0.0.1") return at(path, "server");
        if (!isNumber(outbound.value("server_port", Json()), xrayPort)) return at(path, "server_port");
        return std::nullopt;
    }
    if (type == "direct")
        return unknownKey(outbound, path, {"type", "tag", "domain_resolver", "domain_strategy"});
    if (type == "block" || type == "dns") return unknownKey(outbound, path, {"type", "tag"});
    // Any other type, including an absent one, is refused at "type".
    return at(path, "type");
}

Found singboxDnsServer(const Json &server, const std::string &path) {
    if (Found f = unknownKey(server, path,
                             {"type", "tag", "server", "server_port", "detour", "inet4_range", "inet6_range",
                              "path", "domain_resolver"}))
        return f;
    const auto type = server.value("type", Json());
    if (!type.is_string() || !oneOf(type.get_ref<const std::string &>(),
                                    {"fakeip", "tcp", "udp", "tls", "https", "h3", "quic", "local"}))
        return at(path, "type");
    // "path" is the URL path of a DNS-over-HTTPS server, never a file.
    if (server.contains("path") && type != "https" && type != "h3") return at(path, "path");
    // Only socket-style servers are refused here; a loopback host name is not checked.
    if (isLocalSocket(server.value("server", Json()))) return at(path, "server");
    return std::nullopt;
}

Found singboxRuleSet(const Json &ruleSet, const std::string &path) {
    if (Found f = unknownKey(ruleSet, path,
                             {"type", "tag", "format", "url", "download_detour", "update_interval", "rules"}))
        return f;
    const auto type = ruleSet.value("type", Json());
    // Rule sets of type "local" would be read from a file. adjustSingbox has already removed them,
    // so any that reach this point are refused.
    if (type != "remote" && type != "inline") return at(path, "type");
    return std::nullopt;
}

} // namespace

std::optional<std::string> refusedXrayKey(const Json &doc) {
    // adjustXray has already erased api, stats, metrics and policy and rewritten log, so the list
    // only has to allow what the service keeps.
    if (Found f = unknownKey(
            doc, "",
            {"log", "inbounds", "outbounds", "routing", "dns", "observatory", "burstObservatory", "fakedns"}))
        return f;
    if (Found f = eachOf(doc, "", "inbounds", xrayInbound)) return f;
    if (Found f = eachOf(doc, "", "outbounds", xrayOutbound)) return f;
    if (const auto routing = doc.find("routing"); routing != doc.end()) {
        if (Found f =
                unknownKey(*routing, "routing", {"domainStrategy", "domainMatcher", "rules", "balancers"}))
            return f;
        // With no refused keys, this still catches local-socket addresses and path-named databases
        // anywhere under routing.
        if (Found f = deepRefusal(*routing, "routing", {})) return f;
    }
    if (Found f = observatoryProbes(doc)) return f;
    if (const auto dns = doc.find("dns"); dns != doc.end()) {
        // First the whole dns section is scanned; then any server given as a bare string is tested
        // for being a local socket.
        if (Found f = deepRefusal(*dns, "dns", {})) return f;
        if (Found f = eachOf(*dns, "dns", "servers", [](const Json &server, const std::string &path) {
                return isLocalSocket(server) ? Found(path) : std::nullopt;
            }))
            return f;
    }
    return std::nullopt;
}

std::optional<std::string> refusedSingboxKey(const Json &doc) {
    // experimental is allowed because adjustSingbox replaces it entirely before this check.
    if (Found f = unknownKey(doc, "", {"log", "dns", "inbounds", "outbounds", "route", "experimental"}))
        return f;
    if (Found f = eachOf(doc, "", "inbounds", singboxInbound)) return f;
    if (Found f = eachOf(doc, "", "outbounds", singboxOutbound)) return f;
    if (const auto dns = doc.find("dns"); dns != doc.end()) {
        if (Found f = unknownKey(*dns, "dns",
                                 {"servers", "rules", "final", "strategy", "disable_cache", "disable_expire",
                                  "independent_cache", "reverse_mapping", "cache_capacity", "client_subnet"}))
            return f;
        if (Found f = eachOf(*dns, "dns", "servers", singboxDnsServer)) return f;
    }
    if (const auto route = doc.find("route"); route != doc.end()) {
        if (Found f = unknownKey(*route, "route",
                                 {"rules", "rule_set", "final", "find_process", "auto_detect_interface",
                                  "default_domain_resolver", "default_interface", "default_mark"}))
            return f;
        // Each rule set must be remote or inline and use only the listed keys.
        if (Found f = eachOf(*route, "route", "rule_set", singboxRuleSet)) return f;
        // Rule actions that rewrite a destination would reach past the routing to local ports.
        if (Found f = deepRefusal(route->value("rules", Json()), "route.rules",
                                  {"override_address", "override_port"}))
            return f;
    }
    // An empty or missing section of any kind passes, since every section check starts from a
    // find.
    return std::nullopt;
}

} // namespace tessaro::svc
