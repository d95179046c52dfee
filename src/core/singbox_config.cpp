// buildSingbox: the tunnel document. Everything goes to Xray's SOCKS inbound except the direct
// sites, the server addresses, the cores' account, the excluded programs with our own and a few
// always-direct programs, and private networks.

#include "core_config.h"
#include "protocol/service_protocol.h"
#include "site_pattern.h"

#include <QJsonArray>

#include <algorithm>
#include <map>
#include <set>

namespace tessaro {

namespace {

// Executables that never enter the tunnel while programs are matched: the application, the
// Telegram proxy, TeamSpeak. The cores go direct by their account.
const QStringList kDirectProcessNames = {
    "Tessaro",
    "tessaro",
    "tgws",
    "TeamSpeak",
    "ts3client_mac",
    "ts3client_linux_amd64",
    "ts3client_linux_x86",
};

// Matched case-insensitively against the full executable path, so anything inside these bundles or
// install folders goes direct too.
const QStringList kDirectPathPatterns = {
    R"((?i)/Tessaro\.app/)",
    R"((?i)/TeamSpeak[^/]*\.app/)",
    R"((?i)/tessaro/)",
    R"((?i)/TeamSpeak[^/]*/)",
};

// Further patterns for an excluded program (by lower-cased name) whose children live elsewhere.
const std::map<QString, QStringList> kExtraPaths = {
    {"steam", {R"((?i)/steamapps/common/)"}},
};

// The metacharacters of sing-box's (RE2-style) patterns; other characters must stay unescaped
// there, so a general escaper that also escapes letters outside ASCII would break the document.
QString escapedForPattern(const QString &name) {
    // Only these characters are escaped, so "C++" becomes "C\+\+" and letters outside ASCII pass
    // through unchanged.
    static const QString metacharacters = QStringLiteral("\\.+*?()|[]{}^$");
    QString escaped;
    // Room for the worst case, in which every character is escaped.
    escaped.reserve(name.size() * 2);
    for (QChar c : name) {
        if (metacharacters.contains(c)) escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// An executable of that name, or anything inside a folder of that name.
QString programPathPattern(const QString &program) {
    // "steam" gives "(?i)/steam(/|$)", which matches ".../steam" and ".../steam/bin/x" but not
    // ".../steamwebhelper".
    return QStringLiteral("(?i)/") + escapedForPattern(program) + QStringLiteral("(/|$)");
}

QJsonArray sortedUnique(QStringList list) {
    // std::unique removes only adjacent duplicates, hence the sort first. The comparison is
    // case-sensitive, so "Steam" and "steam" both stay.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return QJsonArray::fromStringList(list);
}

struct DerivedLists {
    QJsonArray processNames;
    QJsonArray pathPatterns;
    QJsonArray domainSites;
    QJsonArray domainSuffixes;
    QJsonArray directAddresses; // "a.b.c.d/32"
};

DerivedLists deriveLists(const Settings &settings, const QStringList &bypassIPs,
                         const DirectSenders &senders) {
    QStringList names, patterns;
    // The fixed names and paths are added only when some program is matched at all: an excluded
    // app, or the Telegram proxy sender. Otherwise both lists stay empty and route() writes no
    // process rules.
    if (!settings.excludedApps.isEmpty() || senders.telegramProxy) {
        names = kDirectProcessNames;
        patterns = kDirectPathPatterns;
    }
    for (const QString &program : settings.excludedApps) {
        names.append(program);
        patterns.append(programPathPattern(program));
        // The lookup is made on the lower-cased name, so "Steam" also gets the steamapps pattern.
        if (auto extra = kExtraPaths.find(program.toLower()); extra != kExtraPaths.end())
            patterns.append(extra->second);
    }

    DerivedLists lists;
    QStringList addresses;
    for (const QString &site : settings.directSites) {
        // A host goes into both lists: "example.com" as an exact domain and ".example.com" as a
        // suffix, so its subdomains match as well.
        if (isIPv4Site(site)) {
            addresses.append(site);
        } else {
            lists.domainSites.append(site);
            lists.domainSuffixes.append(u'.' + site);
        }
    }
    // The bypass IPs are merged with the IPv4 sites and deduplicated. Each one gets "/32", so
    // every entry must be a plain dotted IPv4 address.
    addresses.append(bypassIPs);
    for (const QJsonValue &address : sortedUnique(addresses))
        lists.directAddresses.append(address.toString() + QStringLiteral("/32"));

    lists.processNames = sortedUnique(names);
    lists.pathPatterns = sortedUnique(patterns);
    return lists;
}

QJsonObject dns(const DerivedLists &lists) {
    const QJsonArray servers{
        QJsonObject{{"type", "fakeip"}, {"tag", "fakeip"}, {"inet4_range", "198.18.0.0/15"}},
        QJsonObject{{"type", "tcp"}, {"tag", "remote"}, {"server", "1.1.1.1"}, {"detour", "proxy"}},
        QJsonObject{{"type", "udp"}, {"tag", "local"}, {"server", "77.88.8.8"}},
    };
    QJsonArray rules;
    // Direct sites come before the fakeip rule, so they get real addresses from the local server,
    // which their direct traffic needs.
    if (!lists.domainSites.isEmpty())
        rules.append(QJsonObject{
            {"domain", lists.domainSites}, {"domain_suffix", lists.domainSuffixes}, {"server", "local"}});
    // HTTPS and SVCB queries get an empty NOERROR answer instead of being resolved.
    rules.append(QJsonObject{
        {"query_type", QJsonArray{"HTTPS", "SVCB"}}, {"action", "predefined"}, {"rcode", "NOERROR"}});
    rules.append(QJsonObject{{"query_type", QJsonArray{"A", "AAAA"}}, {"server", "fakeip"}});
    // Queries no rule matches go to "remote". The strategy keeps answers to IPv4 only.
    return {{"servers", servers}, {"rules", rules}, {"final", "remote"}, {"strategy", "ipv4_only"}};
}

QJsonObject tunInbound(const DerivedLists &lists) {
    QJsonObject tun{
        {"type", "tun"},    {"tag", "tun-in"},    {"address", QJsonArray{"172.19.0.1/30"}},
        {"mtu", 9000},      {"auto_route", true}, {"strict_route", true},
        {"stack", "mixed"},
    };
    // Direct addresses are kept out of the tunnel's routes altogether. The key is omitted when
    // there are none.
    if (!lists.directAddresses.isEmpty()) tun.insert("route_exclude_address", lists.directAddresses);
    return tun;
}

QJsonArray outbounds() {
    // "proxy" is Xray's SOCKS inbound on loopback. "direct" is the target of every bypass rule in
    // route().
    return {
        QJsonObject{{"type", "socks"},
                    {"tag", "proxy"},
                    {"server", protocol::coreLoopback},
                    {"server_port", protocol::xraySocksPort},
                    {"version", "5"}},
        QJsonObject{{"type", "direct"}, {"tag", "direct"}},
    };
}

QJsonObject route(const DerivedLists &lists, const DirectSenders &senders) {
    // Sniffing comes first so the domain rules below can see a domain name; DNS packets are then
    // taken into the dns section.
    QJsonArray rules{
        QJsonObject{{"action", "sniff"}},
        QJsonObject{{"protocol", "dns"}, {"action", "hijack-dns"}},
    };
    if (!lists.domainSites.isEmpty())
        rules.append(QJsonObject{
            {"domain", lists.domainSites}, {"domain_suffix", lists.domainSuffixes}, {"outbound", "direct"}});
    if (!lists.directAddresses.isEmpty())
        rules.append(QJsonObject{{"ip_cidr", lists.directAddresses}, {"outbound", "direct"}});
    // The cores' own traffic goes direct by their account, so it never loops back into the tunnel.
    if (!senders.coreAccount.isEmpty())
        rules.append(QJsonObject{{"user", QJsonArray{senders.coreAccount}}, {"outbound", "direct"}});
    // pathPatterns is never empty when processNames is not, because deriveLists adds a pattern
    // with every name.
    if (!lists.processNames.isEmpty()) {
        rules.append(QJsonObject{{"process_name", lists.processNames}, {"outbound", "direct"}});
        rules.append(QJsonObject{{"process_path_regex", lists.pathPatterns}, {"outbound", "direct"}});
    }
    // Private networks are the last direct rule; everything unmatched goes to "proxy" through
    // "final".
    rules.append(QJsonObject{{"ip_is_private", true}, {"outbound", "direct"}});
    return {
        {"auto_detect_interface", true},
        {"default_domain_resolver", "local"},
        {"final", "proxy"},
        {"rules", rules},
    };
}

} // namespace

QJsonObject buildSingbox(const Settings &settings, const QStringList &bypassIPs,
                         const DirectSenders &senders) {
    const DerivedLists lists = deriveLists(settings, bypassIPs, senders);
    // For example "host:port" built from the loopback address and the control port, for the Clash
    // API.
    const QString controller =
        QStringLiteral("%1:%2").arg(protocol::coreLoopback).arg(protocol::singboxControlPort);
    return {
        {"log", QJsonObject{{"level", "warn"}, {"timestamp", true}}},
        {"dns", dns(lists)},
        {"inbounds", QJsonArray{tunInbound(lists)}},
        {"outbounds", outbounds()},
        {"experimental", QJsonObject{{"clash_api", QJsonObject{{"external_controller", controller}}}}},
        {"route", route(lists, senders)},
    };
}

} // namespace tessaro
