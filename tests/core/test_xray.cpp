/*
 * Tests buildXray, which turns a server's document and a list of sites into the document that is
 * run, and leaves the input untouched. The server's log and inbounds give way to a fixed local
 * part, and its remarks, api, stats and policy are dropped; other sections pass through. Sites
 * become leading direct rules, with a "direct" outbound added when there is none. Balancers
 * without a fallbackTag get one from a matching outbound, and an existing observatory gets
 * concurrency switched on.
 */
#include "core/core_config.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// A parse failure is recorded as a test failure, but the call still returns document.object(),
// which is empty for broken text or a non-object.
QJsonObject parse(const char *text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// Wraps the value in a one-element array so a bare scalar can also be printed as indented JSON in
// failure messages.
std::string show(const QJsonValue &value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Indented).toStdString();
}

// What a vless:// link turns into.
const char *const kLinkDocument = R"({
  "remarks": "Нидерланды",
  "outbounds": [
    {"tag": "proxy", "protocol": "vless", "settings": {"vnext": [{"address": "nl.example.net", "port": 443,
      "users": [{"id": "0b6bb7b4-1d23-4d5e-9a3c-5a1e2f6c7d88", "encryption": "none"}]}]},
     "streamSettings": {"network": "tcp", "security": "reality"}},
    {"tag": "direct", "protocol": "freedom"},
    {"tag": "block", "protocol": "blackhole"}
  ]
})";

// The local part put into every built document: a warning-level log, a SOCKS inbound on 10808 with
// UDP and an HTTP inbound on 10809, both on loopback and sniffing only for routing.
const char *const kLocalPart = R"({
  "log": {"loglevel": "warning"},
  "inbounds": [
    {"tag": "socks", "protocol": "socks", "listen": "127.0.0.1", "port": 10808,
     "settings": {"udp": true, "auth": "noauth"},
     "sniffing": {"enabled": true, "destOverride": ["http", "tls", "quic"], "routeOnly": true}},
    {"tag": "http", "protocol": "http", "listen": "127.0.0.1", "port": 10809,
     "sniffing": {"enabled": true, "destOverride": ["http", "tls", "quic"], "routeOnly": true}}
  ]
})";

// With no sites the result is just the local part plus the server's outbounds: "remarks" goes away
// and no "routing" key is added.
TEST(BuildXray, LinkDocumentWithoutSitesGetsOnlyTheLocalPart) {
    const QJsonObject server = parse(kLinkDocument);
    QJsonObject expected = parse(kLocalPart);
    expected.insert("outbounds", server.value("outbounds"));

    const QJsonObject built = buildXray(server, {});
    EXPECT_EQ(built, expected) << show(built);
    EXPECT_EQ(server, parse(kLinkDocument)) << "the input stays untouched";
}

// The server's debug log and dokodemo-door inbound are replaced by the local ones, and remarks,
// api, stats and policy vanish; dns, outbounds and transport come through unchanged.
TEST(BuildXray, ServerSectionsAreReplacedOrRemoved) {
    const QJsonObject built = buildXray(parse(R"({
      "remarks": "x", "api": {"tag": "api"}, "stats": {}, "policy": {"levels": {}},
      "log": {"loglevel": "debug", "access": "/tmp/a.log"},
      "inbounds": [{"tag": "in", "protocol": "dokodemo-door", "port": 1080}],
      "dns": {"servers": ["8.8.8.8"]}, "outbounds": [{"tag": "proxy"}], "transport": {"x": 1}
    })"),
                                        {});
    QJsonObject expected = parse(kLocalPart);
    expected.insert("dns", parse(R"({"servers": ["8.8.8.8"]})"));
    expected.insert("outbounds", QJsonArray{QJsonObject{{"tag", "proxy"}}});
    expected.insert("transport", QJsonObject{{"x", 1}});
    EXPECT_EQ(built, expected) << show(built);
}

// The two domains share one rule, in the order given and with a "domain:" prefix, and the IPv4
// address gets a second rule after it; the outbounds stay as they were because "direct" is already
// a tag.
TEST(BuildXray, DirectSitesBecomeTwoLeadingRules) {
    const QJsonObject server = parse(kLinkDocument);
    const QJsonObject built = buildXray(server, {"example.com", "10.1.2.3", "xn--e1afmkfd.xn--p1ai"});

    EXPECT_EQ(built.value("outbounds"), server.value("outbounds")) << "a direct outbound exists already";
    EXPECT_EQ(built.value("routing"), parse(R"({"rules": [
      {"type": "field", "domain": ["domain:example.com", "domain:xn--e1afmkfd.xn--p1ai"], "outboundTag": "direct"},
      {"type": "field", "ip": ["10.1.2.3"], "outboundTag": "direct"}
    ]})"))
        << show(built.value("routing"));
}

// A list holding only one kind of site yields a single rule; no rule with an empty domain or ip
// list appears.
TEST(BuildXray, OnlyTheKindsOfSitesGivenMakeRules) {
    struct Case {
        QStringList sites;
        const char *rules;
    } cases[] = {
        {{"a.com"}, R"([{"type": "field", "domain": ["domain:a.com"], "outboundTag": "direct"}])"},
        {{"1.1.1.1", "8.8.8.8"},
         R"([{"type": "field", "ip": ["1.1.1.1", "8.8.8.8"], "outboundTag": "direct"}])"},
    };
    for (const Case &c : cases) {
        const QJsonObject built = buildXray(parse(kLinkDocument), c.sites);
        EXPECT_EQ(built.value("routing").toObject().value("rules"), QJsonDocument::fromJson(c.rules).array())
            << show(built.value("routing"));
    }
}

// The freedom outbound goes at the end of the list. A missing list becomes a one-item list, and a
// list that is not an array is replaced even when it is an object tagged "direct". With no sites,
// outbounds stay as they are, absent included. Only the tag is compared, so a "direct" blackhole
// counts.
TEST(BuildXray, DirectOutboundIsAppendedOnlyWhenSitesNeedIt) {
    const QJsonObject freedom{{"tag", "direct"}, {"protocol", "freedom"}};
    struct Case {
        const char *document;
        QStringList sites;
        QJsonValue outbounds;
    } cases[] = {
        {R"({"outbounds": [{"tag": "proxy"}, {"tag": "block"}]})",
         {"a.com"},
         QJsonArray{QJsonObject{{"tag", "proxy"}}, QJsonObject{{"tag", "block"}}, freedom}},
        {R"({"outbounds": [{"tag": "proxy"}]})", {}, QJsonArray{QJsonObject{{"tag", "proxy"}}}},
        {R"({})", {"a.com"}, QJsonArray{freedom}},
        {R"({})", {}, QJsonValue(QJsonValue::Undefined)},
        {R"({"outbounds": {"tag": "direct"}})", {"a.com"}, QJsonArray{freedom}},
        // a direct outbound of another protocol is kept and not duplicated
        {R"({"outbounds": [{"tag": "direct", "protocol": "blackhole"}]})",
         {"1.2.3.4"},
         QJsonArray{QJsonObject{{"tag", "direct"}, {"protocol", "blackhole"}}}},
    };
    for (const Case &c : cases) {
        const QJsonObject built = buildXray(parse(c.document), c.sites);
        EXPECT_EQ(built.value("outbounds"), c.outbounds) << c.document << show(built.value("outbounds"));
    }
}

// The direct rule goes ahead of the server's own rules, and domainStrategy and balancers are kept.
// Rules that are not a list are replaced, and routing that is not an object becomes an object
// holding only the rules.
TEST(BuildXray, ServerRulesFollowTheDirectRules) {
    struct Case {
        const char *routing;
        const char *expected;
    } cases[] = {
        {R"({"domainStrategy": "AsIs", "balancers": [{"tag": "b", "selector": [], "fallbackTag": "proxy"}],
             "rules": [{"type": "field", "network": "tcp,udp", "balancerTag": "b"}]})",
         R"({"domainStrategy": "AsIs", "balancers": [{"tag": "b", "selector": [], "fallbackTag": "proxy"}],
             "rules": [{"type": "field", "domain": ["domain:a.com"], "outboundTag": "direct"},
                       {"type": "field", "network": "tcp,udp", "balancerTag": "b"}]})"},
        {R"({"rules": {"not": "a list"}, "domainStrategy": "IPOnDemand"})",
         R"({"rules": [{"type": "field", "domain": ["domain:a.com"], "outboundTag": "direct"}],
             "domainStrategy": "IPOnDemand"})"},
        {R"("not an object")",
         R"({"rules": [{"type": "field", "domain": ["domain:a.com"], "outboundTag": "direct"}]})"},
    };
    for (const Case &c : cases) {
        const QByteArray document =
            QByteArray(R"({"outbounds": [{"tag": "direct"}], "routing": )") + c.routing + "}";
        const QJsonObject built = buildXray(parse(document.constData()), {"a.com"});
        EXPECT_EQ(built.value("routing"), parse(c.expected)) << c.routing << show(built.value("routing"));
    }
}

// Outbounds are matched by tag prefix and untagged ones are skipped. "proxy" picks proxy-nl, the
// first in list order, and "de" picks de-2 because proxy-de does not begin with "de". An existing
// fallbackTag, no match, and a missing, non-array or partly non-string selector all leave the
// balancer unchanged.
TEST(BuildXray, BalancersWithoutFallbackGetTheFirstSelectedOutbound) {
    const QJsonObject built = buildXray(parse(R"({
      "outbounds": [{"tag": "direct"}, {"tag": "proxy-nl"}, {"tag": "proxy-de"}, {"protocol": "x"}, {"tag": "de-2"}],
      "routing": {"balancers": [
        {"tag": "prefix", "selector": ["proxy"]},
        {"tag": "second-selector", "selector": ["zz", "de"]},
        {"tag": "kept", "selector": ["proxy"], "fallbackTag": "direct"},
        {"tag": "no-match", "selector": ["fr"]},
        {"tag": "no-selector"},
        {"tag": "bad-selector", "selector": "proxy"},
        {"tag": "mixed-selector", "selector": ["proxy", 1]}
      ]}
    })"),
                                        {});
    EXPECT_EQ(built.value("routing"), parse(R"({"balancers": [
        {"tag": "prefix", "selector": ["proxy"], "fallbackTag": "proxy-nl"},
        {"tag": "second-selector", "selector": ["zz", "de"], "fallbackTag": "de-2"},
        {"tag": "kept", "selector": ["proxy"], "fallbackTag": "direct"},
        {"tag": "no-match", "selector": ["fr"]},
        {"tag": "no-selector"},
        {"tag": "bad-selector", "selector": "proxy"},
        {"tag": "mixed-selector", "selector": ["proxy", 1]}
      ]})"))
        << show(built.value("routing"));
}

// A single non-object entry leaves every balancer untouched, even "b", whose "p" would match
// "proxy".
TEST(BuildXray, BalancersAreLeftAloneUnlessAllAreObjects) {
    const char *document = R"({"outbounds": [{"tag": "proxy"}],
                               "routing": {"balancers": [{"tag": "b", "selector": ["p"]}, "junk"]}})";
    EXPECT_EQ(buildXray(parse(document), {}).value("routing"), parse(document).value("routing"));
}

// Only an object observatory is changed. A missing one is not created, and a non-object value such
// as 5 passes through as it is.
TEST(BuildXray, ObservatoryGainsConcurrencyOnlyWhenPresent) {
    EXPECT_EQ(
        buildXray(parse(R"({"observatory": {"subjectSelector": ["proxy"], "enableConcurrency": false}})"), {})
            .value("observatory"),
        parse(R"({"subjectSelector": ["proxy"], "enableConcurrency": true})"));
    EXPECT_FALSE(buildXray(parse(R"({"outbounds": []})"), {}).contains("observatory"));
    EXPECT_EQ(buildXray(parse(R"({"observatory": 5})"), {}).value("observatory"), 5);
}

} // namespace
} // namespace tessaro
