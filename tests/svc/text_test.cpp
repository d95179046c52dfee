// Pure parts of the service: captured core lines, the failure detail, and document adjustments.

#include "core_logs.h"
#include "document_rules.h"
#include "documents.h"
#include "json_text.h"

#include <gtest/gtest.h>

namespace tessaro::svc {
namespace {

// Concatenates n copies of s, and any n of zero or less gives an empty string. It builds long
// multi-byte inputs whose byte count and character count differ.
std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Each case gives one raw line to a fresh CoreLogs under "xray" and compares what joined()
// returns, so only the cleaning of a single line is seen. Trailing white space is cut, including
// the two wide spaces named in the cases, while leading white space stays. Bytes that are not
// valid UTF-8, including a sequence cut short before a space, become the replacement sequence
// shown in the stored text, and valid multi-byte text passes through unchanged.
TEST(CoreLogs, DecodesTrimsAndKeepsTheLast20Lines) {
    struct Case {
        const char *name;
        std::string raw, stored;
    };
    const Case cases[] = {
        {"trailing white space", "started  \t\r", "started"},
        {"leading white space stays", "  indented", "  indented"},
        {"non-breaking and ideographic spaces", "x\xc2\xa0\xe3\x80\x80", "x"},
        {"invalid bytes replaced",
         "a\xff"
         "b\xe2\x82",
         "a\xef\xbf\xbd"
         "b\xef\xbf\xbd"},
        {"truncated sequence before a space", "a\xe2\x82 ", "a\xef\xbf\xbd"},
        {"Cyrillic kept", "\xd0\xbe\xd1\x88\xd0\xb8\xd0\xb1\xd0\xba\xd0\xb0",
         "\xd0\xbe\xd1\x88\xd0\xb8\xd0\xb1\xd0\xba\xd0\xb0"},
    };
    for (const Case &c : cases) {
        CoreLogs logs;
        logs.append("xray", c.raw);
        EXPECT_EQ(logs.joined("xray"), c.stored) << c.name;
    }

    // A second log keeps only the newest 20 lines for each name. Names are kept apart, since
    // "xray" stays empty, and reset() empties only the name it is given.
    CoreLogs logs;
    for (int i = 1; i <= 25; ++i)
        logs.append("sing-box", "line " + std::to_string(i));
    std::string expected = "line 6";
    for (int i = 7; i <= 25; ++i)
        expected += "\nline " + std::to_string(i);
    EXPECT_EQ(logs.joined("sing-box"), expected);
    EXPECT_EQ(logs.joined("xray"), "");
    logs.reset("sing-box");
    EXPECT_EQ(logs.joined("sing-box"), "");
}

// exitDetail() reads only the last non-empty "sing-box" line. It strips colour escapes, starts the
// text at a level word when there is one, and caps the result at 160 characters.
TEST(CoreLogs, ExitDetailIsTheCleanedLastSingboxLine) {
    const std::string longTail(200, 'x');
    struct Case {
        const char *name;
        std::vector<std::string> lines;
        std::string detail;
    };
    // Worked cap: "ERROR " is 6 characters, so 200 trailing x's shrink to 154, giving 160 in all.
    // With a two-byte character repeated, 154 characters (308 bytes) are kept, which shows the cap
    // counts characters. The time stamp before the level word is dropped, and WARN wins over the
    // FATAL earlier in the same line.
    const Case cases[] = {
        {"nothing printed", {}, ""},
        {"level word with time stamp and colours",
         {"+0000 2026-03-27 12:00:00 \x1b[36mINFO\x1b[0m[0000] started",
          "+0000 2026-03-27 12:00:01 \x1b[31mERROR\x1b[0m[0001] inbound/tun[tun-in]: boom"},
         "ERROR[0001] inbound/tun[tun-in]: boom"},
        {"WARN is preferred to an earlier FATAL", {"FATAL then WARN here"}, "WARN here"},
        {"no level word keeps the whole line", {"\x1b[1mplain\x1b[0m failure"}, "plain failure"},
        {"cut to 160 characters", {"ERROR " + longTail}, "ERROR " + std::string(154, 'x')},
        {"cut counts characters, not bytes",
         {"FATAL " + repeat("\xd1\x8f", 200)},
         "FATAL " + repeat("\xd1\x8f", 154)},
        {"an escape without a letter drops the rest", {"ERROR x\x1b[0;1"}, "ERROR x"},
        {"empty last line is no line", {"ERROR real", ""}, "ERROR real"},
    };
    for (const Case &c : cases) {
        CoreLogs logs;
        // Each case's xray log holds a FATAL line, so every expected detail also proves that the
        // other name's log is never read.
        logs.append("xray", "FATAL xray line is never the detail");
        for (const std::string &line : c.lines)
            logs.append("sing-box", line);
        EXPECT_EQ(exitDetail(logs), c.detail) << c.name;
    }

    // Invalid bytes are replaced before the cap applies. Each of the 100 stray lead bytes becomes
    // one replacement, and 6 + 100 + 54 = 160 characters remain, so a three-byte replacement
    // counts as one character.
    CoreLogs logs;
    logs.append("sing-box", "ERROR " + std::string(100, 'a') + std::string(100, '\xd0'));
    EXPECT_EQ(exitDetail(logs), "ERROR " + std::string(100, 'a') + repeat("\xef\xbf\xbd", 54));
}

// adjustXray removes the api, stats, metrics and policy sections and the access log path, and sets
// the log level to warning. It leaves inbounds and routing as they were, and the expected text
// lists the keys alphabetically.
TEST(Documents, XrayDocumentAdjustments) {
    Json doc = *parseDocument(R"({"log":{"loglevel":"debug","access":"/tmp/a"},"api":{},"stats":{},
        "metrics":{},"policy":{},"inbounds":[1],"routing":{"rules":[]}})");
    adjustXray(doc);
    EXPECT_EQ(compact(doc), R"({"inbounds":[1],"log":{"loglevel":"warning"},"routing":{"rules":[]}})");
}

// adjustSingbox drops only rule_set entries whose type is "local". Every other entry keeps its
// place, including a bare string and an entry with no type. A rule_set that is not an array, a
// route without one and a route that is not an object all pass through untouched. Every case still
// ends with the same fixed log section.
TEST(Documents, SingboxDocumentAdjustments) {
    struct Case {
        const char *name;
        std::string in, route;
    };
    const Case cases[] = {
        {"local rule sets dropped, order kept",
         R"({"route":{"rule_set":[{"tag":"a","type":"remote"},{"tag":"b","type":"local"},"x",{"tag":"c"}]}})",
         R"({"rule_set":[{"tag":"a","type":"remote"},"x",{"tag":"c"}]})"},
        {"rule_set not an array", R"({"route":{"rule_set":{"type":"local"}}})",
         R"({"rule_set":{"type":"local"}})"},
        {"route without rule_set", R"({"route":{"final":"proxy"}})", R"({"final":"proxy"})"},
        {"route not an object", R"({"route":[{"type":"local"}]})", R"([{"type":"local"}])"},
    };
    for (const Case &c : cases) {
        Json doc = *parseDocument(c.in);
        adjustSingbox(doc, "127.0.0.1:9090");
        EXPECT_EQ(compact(doc["route"]), c.route) << c.name;
        EXPECT_EQ(compact(doc["log"]), R"({"level":"warn","timestamp":true})") << c.name;
    }
    // Only the control interface stays, without any secret the document brings: the service sets
    // its own for each launch.
    for (const char *in : {R"({"cache_file":{"enabled":true},"clash_api":{"secret":"s","external_ui":"ui"}})",
                           R"({"clash_api":{"secret":""}})", R"({"clash_api":"x"})", "7"}) {
        // Whatever experimental holds is replaced by a clash_api with only the controller address
        // passed in: other sections, a secret of any value, a non-object clash_api, or a bare
        // number. setControlSecret then adds the launch's secret into that same object.
        Json doc = Json{{"experimental", *parseJson(in)}};
        adjustSingbox(doc, "127.0.0.1:9090");
        EXPECT_EQ(compact(doc["experimental"]), R"({"clash_api":{"external_controller":"127.0.0.1:9090"}})")
            << in;
        setControlSecret(doc, "fresh");
        EXPECT_EQ(doc["experimental"]["clash_api"]["secret"], "fresh");
    }
}

// matchesByProgram is true when find_process is true, or when any rule under route or dns uses a
// process key, including rules nested in a logical rule. user and user_id rules and a false
// find_process do not count. Key case is ignored, as Route/Find_Process and Process_Path_Regex
// show.
TEST(Documents, ProgramMatchingIsSeenWhateverTheKeyCase) {
    const std::pair<const char *, bool> cases[] = {
        {R"({"route":{"rules":[{"user_id":[101],"outbound":"direct"}]}})", false},
        {R"({"route":{"find_process":false,"rules":[{"ip_is_private":true}]}})", false},
        {R"({"dns":{"rules":[{"user":["x"]}]}})", false},
        {R"({"route":{"find_process":true}})", true},
        {R"({"route":{"rules":[{"process_name":["steam"],"outbound":"direct"}]}})", true},
        {R"({"route":{"rules":[{"type":"logical","rules":[{"Process_Path_Regex":["x"]}]}]}})", true},
        {R"({"Route":{"Find_Process":true}})", true},
        {R"({"dns":{"rules":[{"process_path":["/usr/bin/x"]}]}})", true},
    };
    for (const auto &[doc, expected] : cases)
        EXPECT_EQ(matchesByProgram(*parseJson(doc)), expected) << doc;
}

// guardLoopbackPorts appends a blackhole outbound tagged tessaro-guard after the existing ones, so
// the first outbound stays the default. It puts two rules sending ports 47811 and 9090 to that
// outbound ahead of the document's own rules. The catch-all rule for 0-65535 therefore moves to
// index 2, behind the guard rules.
TEST(Documents, XrayGuardRuleComesFirstAndBlackholesTheLocalPorts) {
    Json doc = *parseDocument(
        R"({"outbounds":[{"protocol":"vless","tag":"proxy"}],"routing":{"rules":[{"port":"0-65535","outboundTag":"proxy"}]}})");
    guardLoopbackPorts(doc);
    EXPECT_EQ(doc["outbounds"].size(), 2u);
    EXPECT_EQ(doc["outbounds"][0]["tag"], "proxy") << "the first outbound stays the default";
    EXPECT_EQ(doc["outbounds"][1], (Json{{"protocol", "blackhole"}, {"tag", "tessaro-guard"}}));
    const Json &rules = doc["routing"]["rules"];
    ASSERT_EQ(rules.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(rules[i]["outboundTag"], "tessaro-guard");
        EXPECT_EQ(rules[i]["port"], "47811,9090");
    }
    EXPECT_EQ(rules[2]["outboundTag"], "proxy");
    // Without routing or outbounds, both are made.
    Json bare = Json::object();
    guardLoopbackPorts(bare);
    EXPECT_EQ(bare["routing"]["rules"].size(), 2u);
    EXPECT_EQ(bare["outbounds"].size(), 1u);
}

// A document as the application builds it, then one change that the service must refuse.
TEST(Documents, DangerousKeysAreRefusedByName) {
    // The xray baseline has loopback listeners with accounts, a remote outbound, a freedom
    // redirect to a non-loopback address, geosite and ext domain lists, and observatory probes to
    // public hosts. It must pass unrefused, and the ASSERT stops here otherwise, because every
    // case below starts from it.
    const Json xray = Json::parse(R"({
        "log":{"loglevel":"warning"},
        "inbounds":[
          {"tag":"socks","protocol":"socks","listen":"127.0.0.1","port":10808,
           "settings":{"udp":true,"auth":"password","accounts":[{"user":"u","pass":"p"}]},
           "sniffing":{"enabled":true,"destOverride":["http","tls","quic"],"routeOnly":true}},
          {"tag":"http","protocol":"http","listen":"127.0.0.1","port":10809,
           "settings":{"accounts":[{"user":"u","pass":"p"}]}}],
        "outbounds":[
          {"tag":"proxy","protocol":"vless","settings":{"vnext":[{"address":"203.0.113.5","port":443,
             "users":[{"id":"6a3b1f0e-8f44-4b5e-9d7a-2c1e5f0a9b31","encryption":"none"}]}]},
           "streamSettings":{"network":"ws","security":"tls","wsSettings":{"path":"/ws"},
             "tlsSettings":{"serverName":"example.com"},"sockopt":{"interface":"eth0"}}},
          {"tag":"direct","protocol":"freedom","settings":{"redirect":"203.0.113.9:80"}},
          {"tag":"block","protocol":"blackhole"},
          {"tag":"resolver","protocol":"dns","settings":{"address":"1.1.1.1","port":53}}],
        "routing":{"domainStrategy":"IPIfNonMatch","rules":[{"type":"field","domain":["geosite:cn","ext:custom.dat:ads"],
           "outboundTag":"direct"}],"balancers":[{"tag":"b","selector":["proxy"]}]},
        "dns":{"servers":["1.1.1.1",{"address":"https://dns.example/dns-query"}]},
        "observatory":{"subjectSelector":["proxy"],"probeURL":"https://www.google.com/generate_204"},
        "burstObservatory":{"pingConfig":{"destination":"https://cp.example/generate_204"}}})");
    ASSERT_EQ(refusedXrayKey(xray), std::nullopt);
    const Json singbox = Json::parse(R"({
        "log":{"level":"warn","timestamp":true},
        "dns":{"servers":[{"type":"fakeip","tag":"fakeip","inet4_range":"198.18.0.0/15"},
                          {"type":"tcp","tag":"remote","server":"1.1.1.1","detour":"proxy"},
                          {"type":"udp","tag":"local","server":"77.88.8.8"},
                          {"type":"https","tag":"doh","server":"dns.example","path":"/dns-query"}],
               "rules":[{"query_type":["A","AAAA"],"server":"fakeip"}],"final":"remote","strategy":"ipv4_only"},
        "inbounds":[{"type":"tun","tag":"tun-in","address":["172.19.0.1/30"],"mtu":9000,"auto_route":true,
                     "strict_route":true,"stack":"mixed","route_exclude_address":["203.0.113.5/32"]}],
        "outbounds":[{"type":"socks","tag":"proxy","server":"127.0.0.1","server_port":10808,"version":"5",
                      "username":"u","password":"p"},{"type":"direct","tag":"direct"}],
        "experimental":{"clash_api":{"external_controller":"127.0.0.1:9090","secret":"s"}},
        "route":{"find_process":true,"auto_detect_interface":true,"default_domain_resolver":"local","final":"proxy",
                 "rule_set":[{"type":"remote","tag":"r","format":"binary","url":"https://example.com/r.srs"}],
                 "rules":[{"action":"sniff"},{"process_name":["xray"],"outbound":"direct"}]}})");
    ASSERT_EQ(refusedSingboxKey(singbox), std::nullopt);

    // Each case sets one JSON pointer in a copy of a baseline and names the path that must be
    // reported. Array indices appear in brackets and object keys are joined by dots.
    struct Case {
        bool isXray;
        const char *pointer; // where the change goes
        const char *value;   // JSON
        const char *refused;
    };
    // Most reported paths keep the key as written, such as Reverse, CertificateFile and
    // Override_Address. Some checks report their own spelling: Redirect comes back as redirect,
    // ProbeUrl as probeURL, and Address in the dns outbound as address. An emptied password, or
    // settings without accounts, is reported at the accounts path rather than at the field
    // changed.
    const Case cases[] = {
        {true, "/reverse", R"({"bridges":[{"tag":"b","domain":"x"}]})", "reverse"},
        {true, "/inbounds/2", R"({"protocol":"socks","listen":"0.0.0.0","port":10808})",
         "inbounds[2].listen"},
        {true, "/inbounds/0/listen", R"("0.0.0.0")", "inbounds[0].listen"},
        {true, "/inbounds/0/port", "80", "inbounds[0].port"},
        {true, "/inbounds/0/listen", R"("/run/user/1000/x.sock")", "inbounds[0].listen"},
        {true, "/inbounds/1/protocol", R"("dokodemo-door")", "inbounds[1].protocol"},
        {true, "/inbounds/1/streamSettings", R"({"sockopt":{}})", "inbounds[1].streamSettings"},
        {true, "/inbounds/0/settings/fallbacks", R"([{"dest":"/run/dbus/system_bus_socket"}])",
         "inbounds[0].settings.fallbacks"},
        {true, "/outbounds/0/streamSettings/tlsSettings/certificates",
         R"([{"certificateFile":"/etc/shadow","keyFile":"/root/k"}])",
         "outbounds[0].streamSettings.tlsSettings.certificates[0].certificateFile"},
        {true, "/outbounds/0/streamSettings/tlsSettings/masterKeyLog", R"("/tmp/keys")",
         "outbounds[0].streamSettings.tlsSettings.masterKeyLog"},
        {true, "/outbounds/0/streamSettings/network", R"("domainsocket")",
         "outbounds[0].streamSettings.network"},
        {true, "/outbounds/0/streamSettings/dsSettings", R"({"path":"/run/systemd/private"})",
         "outbounds[0].streamSettings.dsSettings"},
        {true, "/outbounds/0/settings/vnext/0/address", R"("/run/systemd/private")",
         "outbounds[0].settings.vnext[0].address"},
        {true, "/outbounds/0/settings/vnext/0/address", R"("@abstract")",
         "outbounds[0].settings.vnext[0].address"},
        {true, "/outbounds/1/settings/redirect", R"("127.0.0.1:9090")", "outbounds[1].settings.redirect"},
        {true, "/outbounds/1/settings/redirect", R"("localhost:47811")", "outbounds[1].settings.redirect"},
        {true, "/outbounds/1/sendThrough", R"("0.0.0.0")", "outbounds[1].sendThrough"},
        {true, "/outbounds/2/protocol", R"("loopback")", "outbounds[2].protocol"},
        {true, "/routing/rules/0/domain/0", R"("ext:../../etc/passwd:x")", "routing.rules[0].domain[0]"},
        {true, "/dns/servers/0", R"("/run/resolver.sock")", "dns.servers[0]"},
        {true, "/transport", R"({"dsSettings":{"path":"/x"}})", "transport"},
        // Case variants: the cores match keys whatever their case.
        {true, "/Reverse", R"({})", "Reverse"},
        {true, "/outbounds/0/streamSettings/tlsSettings/certificates",
         R"([{"CertificateFile":"/etc/shadow"}])",
         "outbounds[0].streamSettings.tlsSettings.certificates[0].CertificateFile"},
        {true, "/outbounds/0/streamSettings/tlsSettings/certificates", R"([{"KeyFile":"/root/k"}])",
         "outbounds[0].streamSettings.tlsSettings.certificates[0].KeyFile"},
        {true, "/outbounds/0/streamSettings/tlsSettings/MasterKeyLog", R"("/tmp/keys")",
         "outbounds[0].streamSettings.tlsSettings.MasterKeyLog"},
        {true, "/outbounds/0/settings/vnext/0/Address", R"("@abstract")",
         "outbounds[0].settings.vnext[0].Address"},
        {true, "/outbounds/1/settings/Redirect", R"("127.0.0.1:9090")", "outbounds[1].settings.redirect"},
        {true, "/outbounds/0/StreamSettings", R"({})", "outbounds[0].StreamSettings"},
        {true, "/inbounds/1/Settings", R"({})", "inbounds[1].Settings"},
        // Loopback in every notation, and names that resolve here.
        {true, "/outbounds/1/settings/redirect", R"("LOCALHOST:9090")", "outbounds[1].settings.redirect"},
        {true, "/outbounds/1/settings/redirect", R"("[0:0:0:0:0:0:0:1]:9090")",
         "outbounds[1].settings.redirect"},
        {true, "/outbounds/1/settings/redirect", R"("[::ffff:127.0.0.1]:9090")",
         "outbounds[1].settings.redirect"},
        {true, "/outbounds/1/settings/redirect", R"("127.1:9090")", "outbounds[1].settings.redirect"},
        {true, "/outbounds/1/settings/redirect", R"("2130706433:9090")", "outbounds[1].settings.redirect"},
        {true, "/outbounds/1/settings/redirect", R"("0.0.0.0:9090")", "outbounds[1].settings.redirect"},
        {true, "/outbounds/1/settings/redirect", R"("[::]:9090")", "outbounds[1].settings.redirect"},
        {true, "/outbounds/1/settings/redirect", R"("app.LocalHost.:9090")",
         "outbounds[1].settings.redirect"},
        {true, "/outbounds/1/settings/redirect", R"("[fe80::1%lo]:9090")", "outbounds[1].settings.redirect"},
        {true, "/outbounds/3/settings/address", R"("127.0.0.1")", "outbounds[3].settings.address"},
        {true, "/outbounds/3/settings/Address", R"("::1")", "outbounds[3].settings.address"},
        {true, "/observatory/probeURL", R"("http://127.0.0.1:9090/connections")", "observatory.probeURL"},
        {true, "/observatory/ProbeUrl", R"("http://user@[::1]:9090/")", "observatory.probeURL"},
        {true, "/burstObservatory/pingConfig/destination", R"("http://localhost:9090/")",
         "burstObservatory.pingConfig.destination"},
        // Every inbound takes the per-start login.
        {true, "/inbounds/0/settings/auth", R"("noauth")", "inbounds[0].settings.auth"},
        {true, "/inbounds/1/settings/accounts", R"([])", "inbounds[1].settings.accounts"},
        {true, "/inbounds/1/settings/accounts/0/pass", R"("")", "inbounds[1].settings.accounts"},
        {true, "/inbounds/1/settings", R"({"allowTransparent":false})", "inbounds[1].settings.accounts"},
        {false, "/services", R"([{"type":"resolved","listen":"0.0.0.0"}])", "services"},
        {false, "/endpoints", R"([{"type":"wireguard","private_key":"k"}])", "endpoints"},
        {false, "/certificate", R"({"certificate_path":["/etc/shadow"]})", "certificate"},
        {false, "/inbounds/1", R"({"type":"mixed","listen":"0.0.0.0","listen_port":2080})",
         "inbounds[1].listen"},
        {false, "/inbounds/0/type", R"("redirect")", "inbounds[0].type"},
        {false, "/outbounds/0/server", R"("203.0.113.7")", "outbounds[0].server"},
        {false, "/outbounds/0/server_port", "9090", "outbounds[0].server_port"},
        {false, "/outbounds/1/override_address", R"("127.0.0.1")", "outbounds[1].override_address"},
        {false, "/outbounds/2", R"({"type":"vless","tag":"v"})", "outbounds[2].type"},
        {false, "/dns/servers/1/type", R"("hosts")", "dns.servers[1].type"},
        {false, "/dns/servers/1/path", R"("/etc/hosts")", "dns.servers[1].path"},
        {false, "/dns/servers/2/server", R"("/run/dns.sock")", "dns.servers[2].server"},
        {false, "/route/geoip", R"({"path":"/etc/shadow"})", "route.geoip"},
        {false, "/route/rule_set/0/path", R"("/etc/shadow")", "route.rule_set[0].path"},
        {false, "/route/rule_set/0/type", R"("local")", "route.rule_set[0].type"},
        {false, "/route/rules/1/override_port", "9090", "route.rules[1].override_port"},
        {false, "/route/rules/1/Override_Address", R"("127.0.0.1")", "route.rules[1].Override_Address"},
        {false, "/route/rules/1/OVERRIDE_PORT", "9090", "route.rules[1].OVERRIDE_PORT"},
        {false, "/outbounds/1/Override_Address", R"("127.0.0.1")", "outbounds[1].Override_Address"},
        {false, "/Experimental", R"({"clash_api":{"external_controller":"0.0.0.0:9090"}})", "Experimental"},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh copy of its baseline, so no change carries over. Assigning
        // through a pointer replaces or creates the value, and an index equal to the array size,
        // as in /inbounds/2 or /outbounds/2, adds an element.
        Json doc = c.isXray ? xray : singbox;
        doc[Json::json_pointer(c.pointer)] = Json::parse(c.value);
        const auto refused = c.isXray ? refusedXrayKey(doc) : refusedSingboxKey(doc);
        EXPECT_EQ(refused, std::optional<std::string>(c.refused)) << c.pointer;
    }
}

// parseDocument accepts only a single JSON object with nothing but white space around it. Empty
// text, an array, a number, a string holding braces, an unclosed brace, null and trailing text all
// give no document.
TEST(Documents, OnlyObjectsAreDocuments) {
    for (const char *text : {"", "[]", "5", "\"{}\"", "{", "null", "{} x"})
        EXPECT_FALSE(parseDocument(text)) << text;
    EXPECT_TRUE(parseDocument(" {\"a\":[1,{}]} \n"));
    // Two hundred nested arrays, correctly closed, must give no document either.
    EXPECT_FALSE(parseDocument(std::string(200, '[') + std::string(200, ']')));
}

} // namespace
} // namespace tessaro::svc
