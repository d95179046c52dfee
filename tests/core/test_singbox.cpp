/*
 * Tests buildSingbox, which turns Settings and a list of server addresses, plus an optional
 * DirectSenders, into a sing-box JSON document. The first Settings field holds programs sent
 * direct, the second holds direct sites, and the third is left as std::nullopt throughout. Small
 * helpers parse JSON literals, print documents in failure messages and pick out route rules. Each
 * test builds a document and compares the whole of it, or one slice, with expected JSON. Together
 * they fix the exact default document, where optional DNS and route rules are inserted, how
 * program names are merged and sorted, and the shape of the path patterns.
 */
#include "core/core_config.h"
#include "core/json_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Wraps the text in brackets so a bare string or number parses too, since QJsonDocument::fromJson
// only takes an array or object at the top. A syntax error is reported through EXPECT_EQ as a test
// failure.
QJsonValue parse(const char *text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.array().first();
}

// Wraps the value in a one-element array for the same reason, so any value can be printed indented
// in a failure message.
std::string show(const QJsonValue &value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Indented).toStdString();
}

// Nothing excluded, no direct sites, no server addresses.
const char *const kMinimalDocument = R"({
  "log": {"level": "warn", "timestamp": true},
  "dns": {
    "servers": [
      {"type": "fakeip", "tag": "fakeip", "inet4_range": "198.18.0.0/15"},
      {"type": "tcp", "tag": "remote", "server": "1.1.1.1", "detour": "proxy"},
      {"type": "udp", "tag": "local", "server": "77.88.8.8"}
    ],
    "rules": [
      {"query_type": ["HTTPS", "SVCB"], "action": "predefined", "rcode": "NOERROR"},
      {"query_type": ["A", "AAAA"], "server": "fakeip"}
    ],
    "final": "remote",
    "strategy": "ipv4_only"
  },
  "inbounds": [
    {"type": "tun", "tag": "tun-in", "address": ["172.19.0.1/30"], "mtu": 9000,
     "auto_route": true, "strict_route": true, "stack": "mixed"}
  ],
  "outbounds": [
    {"type": "socks", "tag": "proxy", "server": "127.0.0.1", "server_port": 10808, "version": "5"},
    {"type": "direct", "tag": "direct"}
  ],
  "experimental": {"clash_api": {"external_controller": "127.0.0.1:9090"}},
  "route": {
    "auto_detect_interface": true,
    "default_domain_resolver": "local",
    "final": "proxy",
    "rules": [
      {"action": "sniff"},
      {"protocol": "dns", "action": "hijack-dns"},
      {"ip_is_private": true, "outbound": "direct"}
    ]
  }
})";

// A missing route section or rules array yields an empty array, because toObject and toArray on an
// absent value give empty containers.
QJsonArray routeRules(const QJsonObject &document) {
    return document.value("route").toObject().value("rules").toArray();
}

// The rule of the route that carries `key`, or an empty object.
QJsonObject routeRule(const QJsonObject &document, const char *key) {
    // Returns the first rule that has the key, so a later rule carrying the same key is never
    // seen.
    for (const QJsonValue &rule : routeRules(document))
        if (rule.toObject().contains(key)) return rule.toObject();
    return {};
}

// With default Settings and no server addresses, the whole document must equal kMinimalDocument.
// Any changed value, or any reordered element of an array such as the rule lists, breaks this
// test.
TEST(BuildSingbox, MinimalDocumentIsExact) {
    const QJsonObject built = buildSingbox(Settings{}, {});
    EXPECT_EQ(built, parse(kMinimalDocument).toObject()) << show(built);
}

// Searches the compact text from jsonString, which has no spaces, for exact fragments. version
// must stay a string while mtu and server_port stay numbers, and a single server address becomes
// one /32 entry.
TEST(BuildSingbox, NumbersAndStringsKeepTheirTypesInText) {
    const QString text = jsonString(buildSingbox(Settings{}, {"203.0.113.7"}));
    for (const char *fragment : {R"("version":"5")", R"("mtu":9000)", R"("server_port":10808)",
                                 R"("route_exclude_address":["203.0.113.7/32"])"})
        EXPECT_TRUE(text.contains(QLatin1String(fragment))) << fragment << "\n" << text.toStdString();
}

TEST(BuildSingbox, DirectSitesAndServerAddresses) {
    const Settings settings{
        {}, {"example.com", "10.0.0.9", "xn--e1afmkfd.xn--p1ai", "1.2.3.4"}, std::nullopt};
    const QJsonObject built = buildSingbox(settings, {"5.6.7.8", "1.2.3.4", "10.0.0.10"});

    const QJsonValue addresses = parse(R"(["1.2.3.4/32", "10.0.0.10/32", "10.0.0.9/32", "5.6.7.8/32"])");
    EXPECT_EQ(built.value("inbounds").toArray().first().toObject().value("route_exclude_address"), addresses);

    const QJsonArray dnsRules = built.value("dns").toObject().value("rules").toArray();
    // One DNS rule is added to the two default ones: the rule for the named sites.
    ASSERT_EQ(dnsRules.size(), 3) << show(dnsRules);
    // The site rule is placed first, ahead of the HTTPS/SVCB and fakeip rules. It sends each name
    // to the local server, and through the leading-dot suffix it sends their subdomains there too.
    EXPECT_EQ(dnsRules.first(), parse(R"({"domain": ["example.com", "xn--e1afmkfd.xn--p1ai"],
        "domain_suffix": [".example.com", ".xn--e1afmkfd.xn--p1ai"], "server": "local"})"));

    const QJsonArray rules = routeRules(built);
    // sniff and hijack-dns stay at positions 0 and 1. The domain rule and the ip_cidr rule take 2
    // and 3, which pushes ip_is_private to the end at 4.
    ASSERT_EQ(rules.size(), 5) << show(rules);
    EXPECT_EQ(rules.at(2), parse(R"({"domain": ["example.com", "xn--e1afmkfd.xn--p1ai"],
        "domain_suffix": [".example.com", ".xn--e1afmkfd.xn--p1ai"], "outbound": "direct"})"));
    // The route rule reuses exactly the address list found in the inbound's route_exclude_address.
    EXPECT_EQ(rules.at(3), (QJsonObject{{"ip_cidr", addresses}, {"outbound", "direct"}}));
    EXPECT_TRUE(rules.at(4).toObject().contains("ip_is_private"));
}

// Each kind of input adds only its own rules. A host name adds a DNS rule and a domain route rule.
// An address, whether given as a site or as a server, adds an ip_cidr rule and the inbound
// exclusion.
TEST(BuildSingbox, OptionalRulesFollowTheInputs) {
    struct Case {
        QStringList sites;
        QStringList bypass;
        int dnsRules;
        QStringList routeKeys; // the distinguishing key of each route rule, in order
    } cases[] = {
        {{"a.com"}, {}, 3, {"action", "protocol", "domain", "ip_is_private"}},
        {{"9.9.9.9"}, {}, 2, {"action", "protocol", "ip_cidr", "ip_is_private"}},
        {{}, {"9.9.9.9"}, 2, {"action", "protocol", "ip_cidr", "ip_is_private"}},
    };
    for (const Case &c : cases) {
        const QJsonObject built = buildSingbox(Settings{{}, c.sites, std::nullopt}, c.bypass);
        EXPECT_EQ(built.value("dns").toObject().value("rules").toArray().size(), c.dnsRules);
        QStringList keys;
        for (const QJsonValue &rule : routeRules(built)) {
            const QJsonObject object = rule.toObject();
            // The first key found in this order labels the rule. protocol is checked before action
            // because the hijack-dns rule carries both keys and must be labelled protocol.
            for (const char *key : {"protocol", "action", "domain", "ip_cidr", "process_name",
                                    "process_path_regex", "ip_is_private"})
                if (object.contains(key)) {
                    keys.append(key);
                    break;
                }
        }
        EXPECT_EQ(keys.join(',').toStdString(), c.routeKeys.join(',').toStdString());
        // The inbound carries route_exclude_address exactly when an ip_cidr route rule exists.
        EXPECT_EQ(built.value("inbounds").toArray().first().toObject().contains("route_exclude_address"),
                  c.routeKeys.contains("ip_cidr"));
    }
}

// The expected output shows the user's names merged with further names added by the builder. They
// are sorted by code point, so upper case comes before lower case, and compared case-sensitively,
// so Xray and xray are both kept.
TEST(BuildSingbox, ExcludedProgramsAreSortedAndDeduplicated) {
    const Settings settings{
        {"telegram-desktop", "Steam", "xray", "Xray", "Battle.net", "g++"}, {}, std::nullopt};
    const QJsonObject built = buildSingbox(settings, {});

    EXPECT_EQ(routeRule(built, "process_name").value("process_name"),
              parse(R"(["Battle.net", "Steam", "TeamSpeak", "Tessaro", "Xray", "g++",
                  "telegram-desktop", "tessaro", "tgws", "ts3client_linux_amd64", "ts3client_linux_x86",
                  "ts3client_mac", "xray"])"));
    // Each given name gets a case-insensitive pattern anchored to a whole path segment, with . and
    // + escaped. The added entries instead match a folder with any suffix, an .app bundle or a
    // steamapps/common folder.
    EXPECT_EQ(routeRule(built, "process_path_regex").value("process_path_regex"),
              parse(R"j(["(?i)/Battle\\.net(/|$)", "(?i)/Steam(/|$)", "(?i)/TeamSpeak[^/]*/",
                  "(?i)/TeamSpeak[^/]*\\.app/", "(?i)/Tessaro\\.app/", "(?i)/Xray(/|$)", "(?i)/g\\+\\+(/|$)",
                  "(?i)/steamapps/common/", "(?i)/telegram-desktop(/|$)", "(?i)/tessaro/", "(?i)/xray(/|$)"])j"));
}

// Reading other users' processes is the core's most powerful privilege: programs are matched only
// while something needs it, and the cores' own traffic goes direct by their account instead.
TEST(BuildSingbox, ProgramsAreMatchedOnlyWhileSomethingNeedsIt) {
    // Each case gives the excluded programs, the DirectSenders passed as the third argument, and
    // the expected labels of the route rules in order.
    struct Case {
        QStringList excluded;
        DirectSenders senders;
        QStringList routeKeys;
    } cases[] = {
        {{}, {}, {"action", "protocol", "ip_is_private"}},
        {{}, {"tessaro-core", false}, {"action", "protocol", "user", "ip_is_private"}},
        {{"steam"},
         {"tessaro-core", false},
         {"action", "protocol", "user", "process_name", "process_path_regex", "ip_is_private"}},
        {{}, {"", true}, {"action", "protocol", "process_name", "process_path_regex", "ip_is_private"}},
    };
    // With nothing excluded and no senders, no user or process rule appears. A non-empty user name
    // adds a user rule ahead of any process rules. An empty name with the flag set brings in the
    // process rules alone.
    for (const Case &c : cases) {
        const QJsonObject built = buildSingbox(Settings{c.excluded, {}, std::nullopt}, {}, c.senders);
        QStringList keys;
        for (const QJsonValue &rule : routeRules(built))
            for (const char *key :
                 {"protocol", "action", "user", "process_name", "process_path_regex", "ip_is_private"})
                if (rule.toObject().contains(key)) {
                    keys.append(key);
                    break;
                }
        EXPECT_EQ(keys.join(',').toStdString(), c.routeKeys.join(',').toStdString());
        // No case sets find_process at the route level, even when process rules are present.
        EXPECT_FALSE(built.value("route").toObject().contains("find_process"));
    }
    // The flag set to true puts tgws among the process names, and the user rule lists exactly the
    // given user name.
    const QJsonObject withTelegram = buildSingbox(Settings{}, {}, {"tessaro-core", true});
    EXPECT_TRUE(routeRule(withTelegram, "process_name").value("process_name").toArray().contains("tgws"));
    EXPECT_EQ(routeRule(withTelegram, "user").value("user"), parse(R"(["tessaro-core"])"));
}

// The patterns are Go (RE2) expressions inside sing-box: a name must match itself literally, as an
// executable or a folder, and an escape RE2 does not know (a letter outside ASCII) would break the document.
TEST(BuildSingbox, ProgramPatternMatchesTheNameLiterally) {
    // Each program name is paired with a path that must match and a path that must not. The cases
    // cover regex metacharacters, case folding and a name outside ASCII.
    struct Case {
        const char *program;
        const char *matching;
        const char *other;
    } cases[] = {
        {"g++", "/usr/bin/g++", "/usr/bin/gg"},
        {"Battle.net", "/home/u/Games/battle.net/Battle.net.exe", "/opt/BattleXnet/run"},
        {"a(b)[c]{1}", "/opt/a(b)[c]{1}", "/opt/abc"},
        {"x|y", "/usr/bin/x|y", "/usr/bin/y"},
        {"^$*?\\", "/bin/^$*?\\", "/bin/a"},
        {"Телеграм", "/opt/Телеграм/Telegram", "/opt/Телеграмма/Telegram"},
    };
    for (const Case &c : cases) {
        const QJsonArray patterns =
            routeRule(buildSingbox(Settings{{c.program}, {}, std::nullopt}, {}), "process_path_regex")
                .value("process_path_regex")
                .toArray();
        QString pattern;
        for (const QJsonValue &p : patterns)
            if (p.toString().endsWith("(/|$)")) pattern = p.toString();
        // No backslash may be followed by a non-ASCII character, so letters outside ASCII must
        // appear unescaped.
        EXPECT_FALSE(pattern.contains(QRegularExpression(R"(\\[^\x00-\x7f])"))) << pattern.toStdString();

        // Drops the four-character (?i) prefix and uses CaseInsensitiveOption instead.
        const QRegularExpression re(pattern.mid(4),
                                    QRegularExpression::CaseInsensitiveOption); // "(?i)" dropped
        ASSERT_TRUE(re.isValid()) << pattern.toStdString();
        // For Battle.net, the path's lower-case folder battle.net must match through case folding.
        // BattleXnet must fail, which shows that the dot is escaped and not a wildcard.
        EXPECT_TRUE(re.match(QString::fromUtf8(c.matching)).hasMatch())
            << pattern.toStdString() << " " << c.matching;
        EXPECT_FALSE(re.match(QString::fromUtf8(c.other)).hasMatch())
            << pattern.toStdString() << " " << c.other;
    }
}

// The name steam in any letter case adds a pattern in its given spelling plus a fixed
// steamapps/common pattern. steamcmd, which only starts with steam, does not get the extra
// pattern.
TEST(BuildSingbox, SteamAlsoSendsItsGamesDirect) {
    for (const char *name : {"steam", "Steam", "STEAM"}) {
        const QJsonArray patterns =
            routeRule(buildSingbox(Settings{{name}, {}, std::nullopt}, {}), "process_path_regex")
                .value("process_path_regex")
                .toArray();
        EXPECT_TRUE(patterns.contains(QStringLiteral("(?i)/%1(/|$)").arg(name))) << name;
        EXPECT_TRUE(patterns.contains("(?i)/steamapps/common/")) << name;
    }
    const QJsonArray others =
        routeRule(buildSingbox(Settings{{"steamcmd"}, {}, std::nullopt}, {}), "process_path_regex")
            .value("process_path_regex")
            .toArray();
    EXPECT_FALSE(others.contains("(?i)/steamapps/common/"));
}

} // namespace
} // namespace tessaro
