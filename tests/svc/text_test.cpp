// Pure parts of the service: captured core lines, the failure detail, and document adjustments.

#include "core_logs.h"
#include "documents.h"
#include "json_text.h"

#include <gtest/gtest.h>

namespace tessaro::svc {
namespace {

std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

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

TEST(CoreLogs, ExitDetailIsTheCleanedLastSingboxLine) {
    const std::string longTail(200, 'x');
    struct Case {
        const char *name;
        std::vector<std::string> lines;
        std::string detail;
    };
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
        logs.append("xray", "FATAL xray line is never the detail");
        for (const std::string &line : c.lines)
            logs.append("sing-box", line);
        EXPECT_EQ(exitDetail(logs), c.detail) << c.name;
    }

    CoreLogs logs;
    logs.append("sing-box", "ERROR " + std::string(100, 'a') + std::string(100, '\xd0'));
    EXPECT_EQ(exitDetail(logs), "ERROR " + std::string(100, 'a') + repeat("\xef\xbf\xbd", 54));
}

TEST(Documents, XrayDocumentAdjustments) {
    Json doc = *parseDocument(R"({"log":{"loglevel":"debug","access":"/tmp/a"},"api":{},"stats":{},
        "metrics":{},"policy":{},"inbounds":[1],"routing":{"rules":[]}})");
    adjustXray(doc);
    EXPECT_EQ(compact(doc), R"({"inbounds":[1],"log":{"loglevel":"warning"},"routing":{"rules":[]}})");
}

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
    Json doc =
        *parseDocument(R"({"experimental":{"cache_file":{"enabled":true},"clash_api":{"secret":"s"}}})");
    adjustSingbox(doc, "127.0.0.1:9090");
    EXPECT_EQ(compact(doc["experimental"]), R"({"clash_api":{"external_controller":"127.0.0.1:9090"}})");
}

TEST(Documents, OnlyObjectsAreDocuments) {
    for (const char *text : {"", "[]", "5", "\"{}\"", "{", "null", "{} x"})
        EXPECT_FALSE(parseDocument(text)) << text;
    EXPECT_TRUE(parseDocument(" {\"a\":[1,{}]} \n"));
    EXPECT_FALSE(parseDocument(std::string(200, '[') + std::string(200, ']')));
}

} // namespace
} // namespace tessaro::svc
