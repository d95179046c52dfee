#include "core/subscription.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

const QString kUuid = QStringLiteral("3f1c9a6e-7b2d-4e0a-9c51-2d7f8e4b6a10");

// The name is percent-encoded into the fragment so that spaces and non-ASCII text survive in link
// form.
QString link(const QString &host, const QString &name) {
    return QStringLiteral("vless://%1@%2:443?type=tcp&security=reality&pbk=k#%3")
        .arg(kUuid, host, QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

QStringList namesOf(const ServerList &servers) {
    QStringList names;
    for (const ServerPtr &server : servers)
        names << server->name;
    return names;
}

// Invalid JSON gives an empty object, which compares unequal to any real document.
QJsonObject object(const char *json) {
    return QJsonDocument::fromJson(json).object();
}

// Reads the first outbound, where vlessToConfig puts the proxy.
QJsonObject proxyOf(const QJsonObject &document) {
    return document["outbounds"][0].toObject();
}
QJsonObject streamOf(const QJsonObject &document) {
    return proxyOf(document)[u"streamSettings"].toObject();
}
// Chained operator[] lookups on Qt JSON give undefined values for missing keys, so a missing path
// yields an empty object.
QJsonObject serverOf(const QJsonObject &document) {
    return proxyOf(document)[u"settings"][u"vnext"][0].toObject();
}

TEST(ParseSubscription, BodyForms) {
    const QString a = link("a.example.net", "A"), b = link("b.example.net", "B");
    const QString plain = a + "\n" + b;
    const QByteArray utf8 = plain.toUtf8();
    const QString xray = R"({"remarks":"J1","outbounds":[{"protocol":"vless"}]})";
    const QString xray2 = R"({"remarks":"J2","outbounds":[{"protocol":"freedom"},{"protocol":"trojan"}]})";

    // Lines split on CR, LF, U+2028 and U+2029 with blanks trimmed, and a byte-order mark is
    // ignored. Comment lines and broken links are skipped, and only lower-case scheme prefixes
    // count. Base64 may be standard, url-safe, unpadded or wrapped. A JSON array fails as a whole
    // if any element is not an object, while documents without a usable string protocol are simply
    // dropped.
    const struct {
        const char *label;
        QString body;
        QStringList names; // empty: SubError::empty
    } cases[] = {
        {"plain", plain, {"A", "B"}},
        {"plain with CRLF and indents", " " + a + "\r\n\t" + b + " \r\n", {"A", "B"}},
        {"byte-order mark", QChar(0xFEFF) + plain, {"A", "B"}},
        {"line and paragraph separators", a + QChar(0x2028) + b + QChar(0x2029), {"A", "B"}},
        {"header lines and a broken link skipped, other schemes read",
         "# profile-title: x\n\ntrojan://p@h:1#T\nss://abc#S\n" + a,
         {"T", "A"}},
        {"upper-case prefix is not read", "VLESS://" + a.mid(8), {}},
        {"base64 standard", QString::fromLatin1(utf8.toBase64()), {"A", "B"}},
        {"base64 without padding",
         QString::fromLatin1(utf8.toBase64(QByteArray::OmitTrailingEquals)),
         {"A", "B"}},
        {"base64 url-safe",
         QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
         {"A", "B"}},
        {"base64 in wrapped lines",
         QString::fromLatin1(utf8.toBase64()).insert(20, "\r\n").insert(50, "\n"),
         {"A", "B"}},
        {"xray object", xray, {"J1"}},
        {"xray array, unusable documents dropped",
         "[" + xray + R"(,{"outbounds":[{"tag":"x"}]},{"outbounds":[{"protocol":7}]},{"outbounds":"x"},)" +
             xray2 + "]",
         {"J1", "J2"}},
        {"xray array holding a non-object", "[" + xray + ",1]", {}},
        {"outbounds holding a non-object", R"({"outbounds":[{"protocol":"vless"},2]})", {}},
        {"broken JSON is not an error by itself", "{\"a\":1}{\n" + a, {"A"}},
        {"JSON without servers", R"({"outbounds":[]})", {}},
        {"a link inside JSON is no line", "[\"" + a + "\"]", {}},
        {"empty", "", {}},
        {"only invalid links", "vless://not a link\nvless://@:443\nvless://", {}},
    };
    // Every case without expected names must fail with SubError::empty. This covers empty bodies
    // and also bodies that parse but hold no usable server.
    for (const auto &c : cases) {
        const auto result = parseSubscription(c.body);
        if (c.names.isEmpty()) {
            ASSERT_FALSE(result.hasValue()) << c.label;
            EXPECT_EQ(result.error(), SubError::empty()) << c.label;
        } else {
            ASSERT_TRUE(result.hasValue()) << c.label;
            EXPECT_EQ(namesOf(*result), c.names) << c.label;
        }
    }
}

// A JSON body is stored as the whole document, including sections such as dns that the parser does
// not use.
TEST(ParseSubscription, XrayDocumentKeptWhole) {
    const QJsonObject document = object(R"({"remarks":"R","dns":{"servers":["1.1.1.1"]},
        "outbounds":[{"protocol":"vless","settings":{"vnext":[{"address":"h","port":1}]}}]})");
    const auto result = parseSubscription(QString::fromUtf8(QJsonDocument(document).toJson()));
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result->at(0)->json, document);
}

// The remarks clean to nothing or are blank, so all three entries get numbered fallback names. The
// first still yields country de from its fragment.
TEST(ParseSubscription, EntriesAreNumberedAndGetFreshIds) {
    const QString body = QStringLiteral("vless://u@a.example:1#%F0%9F%87%A9%F0%9F%87%AA\n"
                                        "vless://u@b.example:1?x=1#%E2%9A%A1\nvless://u@c.example:1#%20");
    const auto first = parseSubscription(body);
    const auto second = parseSubscription(body);
    ASSERT_TRUE(first.hasValue() && second.hasValue());
    // emoji-only remarks clean to nothing; a blank fragment names the entry after its host
    EXPECT_EQ(namesOf(*first), (QStringList{QString::fromUtf8("Сервер 1"), QString::fromUtf8("Сервер 2"),
                                            QString::fromUtf8("Сервер 3")}));
    EXPECT_EQ(first->at(0)->country, QStringLiteral("de"));
    EXPECT_NE(first->at(0)->id, first->at(1)->id);
    // Parsing the same body twice gives different ids, so ids do not come from the link alone.
    EXPECT_NE(first->at(0)->id, second->at(0)->id);
}

TEST(ParseSubscription, LargeBodiesKeepOrderAndNumbering) {
    // Large bodies are converted on several threads; order and numbering must not show it.
    QStringList lines, hosts;
    for (int i = 0; i < 5000; ++i) {
        if (i % 7 == 0) {
            lines << QStringLiteral("vless://bad link %1").arg(i);
            continue;
        }
        hosts << QStringLiteral("h%1.example").arg(i);
        lines << QStringLiteral("vless://u@%1:443#%F0%9F%9A%80").arg(hosts.last());
    }
    const auto result = parseSubscription(lines.join(QLatin1Char('\n')));
    ASSERT_TRUE(result.hasValue());
    ASSERT_EQ(result->size(), hosts.size());
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        EXPECT_EQ(result->at(i)->endpoints().at(0).host, hosts[i]);
        // Numbering counts only kept entries, so entry i is named with i+1 even though broken
        // lines sit between the entries.
        EXPECT_EQ(result->at(i)->name, QString::fromUtf8("Сервер ") + QString::number(i + 1));
    }
}

// Each recognised query key lands in the document, and unknown=1 is ignored. The decoded fragment
// becomes remarks, and direct and block outbounds follow the proxy.
TEST(VlessToConfig, RealityLinkDocument) {
    const auto document =
        vlessToConfig("vless://" + kUuid +
                      "@de1.example.net:8443?type=grpc&security=reality&sni=www.example.com&fp=firefox"
                      "&pbk=PUB&sid=6ba8&spx=%2Fspider&flow=xtls-rprx-vision&serviceName=svc&unknown=1#%F0%"
                      "9F%87%A9%F0%9F%87%AA"
                      "%20Frankfurt");
    ASSERT_TRUE(document);
    EXPECT_EQ(*document, object(R"({
        "remarks": "🇩🇪 Frankfurt",
        "outbounds": [
            {"tag": "proxy", "protocol": "vless",
             "settings": {"vnext": [{"address": "de1.example.net", "port": 8443,
                 "users": [{"id": "3f1c9a6e-7b2d-4e0a-9c51-2d7f8e4b6a10", "encryption": "none",
                            "flow": "xtls-rprx-vision"}]}]},
             "streamSettings": {"network": "grpc", "security": "reality",
                 "realitySettings": {"serverName": "www.example.com", "fingerprint": "firefox",
                                     "publicKey": "PUB", "shortId": "6ba8", "spiderX": "/spider"},
                 "grpcSettings": {"serviceName": "svc"}}},
            {"tag": "direct", "protocol": "freedom"},
            {"tag": "block", "protocol": "blackhole"}
        ]})"));
}

// Without a type or security key, the defaults are tcp and none. For tls, an absent sni falls back
// to the host and an absent fp to chrome, but an empty value stays empty. reality leaves
// serverName empty when no sni is given.
TEST(VlessToConfig, StreamSettings) {
    const struct {
        const char *query;
        const char *stream;
    } cases[] = {
        {"", R"({"network":"tcp","security":"none"})"},
        {"type=&security=", R"({"network":"tcp","security":"none"})"},
        {"security=reality", R"({"network":"tcp","security":"reality","realitySettings":
            {"serverName":"","fingerprint":"chrome","publicKey":"","shortId":"","spiderX":""}})"},
        {"security=tls", R"({"network":"tcp","security":"tls",
            "tlsSettings":{"serverName":"h.example","fingerprint":"chrome"}})"},
        {"security=tls&sni=&fp=&alpn=", R"({"network":"tcp","security":"tls",
            "tlsSettings":{"serverName":"","fingerprint":""}})"},
        {"security=tls&sni=s.example&alpn=h2,%20http/1.1", R"({"network":"tcp","security":"tls",
            "tlsSettings":{"serverName":"s.example","fingerprint":"chrome","alpn":["h2"," http/1.1"]}})"},
        {"type=ws", R"({"network":"ws","security":"none","wsSettings":{"path":"/","host":""}})"},
        {"type=ws&path=%2Fws%3Fed%3D2048&host=cdn.example", R"({"network":"ws","security":"none",
            "wsSettings":{"path":"/ws?ed=2048","host":"cdn.example"}})"},
        {"type=grpc", R"({"network":"grpc","security":"none","grpcSettings":{"serviceName":""}})"},
        {"type=xhttp&path=/x&mode=packet-up", R"({"network":"xhttp","security":"none",
            "xhttpSettings":{"path":"/x","host":"","mode":"packet-up"}})"},
        {"type=xhttp",
         R"({"network":"xhttp","security":"none","xhttpSettings":{"path":"/","host":"","mode":"auto"}})"},
        {"type=httpupgrade&security=TLS",
         R"({"network":"httpupgrade","security":"TLS"})"}, // exact comparisons
        {"type=WS", R"({"network":"WS","security":"none"})"},
        {"type=ws&path=/a+b&path=/last",
         R"({"network":"ws","security":"none","wsSettings":{"path":"/last","host":""}})"},
        {"type=ws&path=/a+b", R"({"network":"ws","security":"none","wsSettings":{"path":"/a+b","host":""}})"},
        {"type=ws&path", R"({"network":"ws","security":"none","wsSettings":{"path":"","host":""}})"},
    };
    // alpn splits on commas without trimming, and an empty alpn is omitted. type and security are
    // compared exactly, so WS or TLS get no settings block. A repeated key keeps its last value, +
    // in a path is not turned into a space, and a key without = gives an empty value.
    for (const auto &c : cases) {
        const auto document = vlessToConfig(QStringLiteral("vless://u@h.example:1?") + c.query);
        ASSERT_TRUE(document) << c.query;
        EXPECT_EQ(streamOf(*document), object(c.stream)) << c.query;
    }
}

// The port defaults to 443, an IPv6 host loses its brackets and the host is lower-cased. A missing
// user gives an empty id, the user part is decoded twice with the second pass skipped when it
// fails, and an empty fragment names the server after its host.
TEST(VlessToConfig, AddressUserAndName) {
    const struct {
        QString link;
        const char *address;
        int port;
        const char *id;
        const char *remarks;
    } cases[] = {
        {"vless://u@h.example", "h.example", 443, "u", "h.example"},
        {"vless://u@h.example:8443#", "h.example", 8443, "u", "h.example"},
        {"VLESS://u@h.example:80#Name", "h.example", 80, "u", "Name"},
        {"vless://u@[2001:db8::1]:443#v6", "2001:db8::1", 443, "u", "v6"},
        {"vless://u@[2001:db8::1]", "2001:db8::1", 443, "u", "2001:db8::1"},
        {"vless://h.example:1", "h.example", 1, "", "h.example"},
        {"vless://a%2540b@h.example:1", "h.example", 1, "a@b", "h.example"}, // encoded twice
        {"vless://a%25zz@h.example:1", "h.example", 1, "a%zz", "h.example"}, // second decoding fails
        {"vless://u@h.example:1#100%25%20sure", "h.example", 1, "u", "100% sure"},
        {"vless://u@h.example:1#" + QString::fromUtf8("Франкфурт 🇩🇪"), "h.example", 1, "u", "Франкфурт 🇩🇪"},
        {"vless://u@H.Example:1", "h.example", 1, "u", "h.example"},
        {"vless://u@192.0.2.1:2053/?security=none#x", "192.0.2.1", 2053, "u", "x"},
    };
    for (const auto &c : cases) {
        const auto document = vlessToConfig(c.link);
        ASSERT_TRUE(document) << c.link.toStdString();
        const QJsonObject server = serverOf(*document);
        EXPECT_EQ(server["address"].toString(), QString::fromUtf8(c.address)) << c.link.toStdString();
        EXPECT_EQ(server["port"].toInt(), c.port) << c.link.toStdString();
        EXPECT_EQ(server["users"][0][u"id"].toString(), QString::fromUtf8(c.id)) << c.link.toStdString();
        EXPECT_EQ((*document)[u"remarks"].toString(), QString::fromUtf8(c.remarks)) << c.link.toStdString();
    }
}

// An empty host, a port above 65535 or not numeric, a missing //, an unclosed bracket or blanks in
// the user or host each give no document.
TEST(VlessToConfig, UnusableLinks) {
    for (const char *bad :
         {"", "vless://", "vless://u@:443", "vless://u@h.example:99999", "vless://u@h.example:x",
          "vless:h.example", "vless://u@[::1", "vless://a b@c d:1"})
        EXPECT_FALSE(vlessToConfig(QString::fromUtf8(bad))) << bad;
}

// Emoji are removed, including flag pairs and joined sequences. A run of two or more blanks, tabs
// and no-break spaces included, becomes one space and the ends are trimmed. A lone tab stays, as
// do symbols below U+2000.
TEST(ServerNames, CleanName) {
    const struct {
        const char *text;
        const char *name;
    } cases[] = {
        {"🇩🇪 Франкфурт  2", "Франкфурт 2"},
        {"  ⚡️Fast\t\tnode 🚀 ", "Fast node"},
        {"👨‍👩‍👧 Family", "Family"},
        {"#1 © ® *", "#1 © ® *"}, // emoji below U+2000 stay
        {"A\u00a0\u00a0B", "A B"},
        {"tab\tkept", "tab\tkept"},
        {"🇺🇸🇺🇸", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name)) << c.text;
}

// The first flag wins. Otherwise names are matched in any case, with uk counting only when not
// joined to other letters, so uk2 counts but duke and ukraine do not. hong kong needs its space,
// and a lone regional indicator gives nothing.
TEST(ServerNames, CountryCode) {
    const struct {
        const char *text;
        std::optional<QString> code;
    } cases[] = {
        {"🇩🇪 Франкфурт", "de"},
        {"Amsterdam 🇫🇮🇩🇪", "fi"}, // the first flag wins over names
        {"Франкфурт-1", "de"},
        {"ФРАНКФУРТ", "de"},
        {"server (London)", "gb"},
        {"UK 2", "gb"},
        {"ukraine", std::nullopt},
        {"duke", std::nullopt},
        {"uk2", "gb"},
        {"United Kingdom", "gb"},
        {"hong kong", "hk"},
        {"hongkong", std::nullopt},
        {"Москва", std::nullopt},
        {"🇦", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(countryCode(QString::fromUtf8(c.text)), c.code) << c.text;
}

// The first outbound that is not freedom is used, with its protocol upper-cased. Missing or
// non-object stream settings give TCP, grpc shows as gRPC and an empty network adds nothing. tls
// and reality add a suffix, none adds nothing, and an upper-case protocol in the input gives an
// empty string.
TEST(ServerNames, ProtoSummary) {
    const struct {
        const char *document;
        const char *proto;
    } cases[] = {
        {R"({"outbounds":[{"protocol":"vless","streamSettings":{"network":"grpc","security":"reality"}}]})",
         "VLESS · gRPC · Reality"},
        {R"({"outbounds":[{"protocol":"freedom"},{"protocol":"trojan","streamSettings":{"security":"tls"}}]})",
         "TROJAN · TCP · TLS"},
        {R"({"outbounds":[{"protocol":"vmess","streamSettings":{"network":"splithttp","security":"none"}}]})",
         "VMESS · splithttp"},
        {R"({"outbounds":[{"protocol":"shadowsocks","streamSettings":{"network":""}}]})", "SHADOWSOCKS"},
        {R"({"outbounds":[{"protocol":"hysteria2","streamSettings":"x"}]})", "HYSTERIA2 · TCP"},
        {R"({"outbounds":[{"protocol":"freedom"}]})", ""},
        {R"({"outbounds":[{"protocol":"VLESS"}]})", ""},
        {R"({"outbounds":{}})", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(protoOf(object(c.document)), QString::fromUtf8(c.proto)) << c.document;
}

// vless reads vnext and ignores servers, while trojan reads servers. A port may be a number or a
// digit string with an optional plus sign, and must be a positive integer. An endpoint repeated
// from earlier is dropped, and non-object entries are skipped.
TEST(ServerConfig, Endpoints) {
    const ServerConfig server(object(R"({"outbounds":[
        {"protocol":"vless","settings":{"vnext":[{"address":"a.example","port":443},{"address":"b.example","port":"8443"}],
                                        "servers":[{"address":"ignored","port":1}]}},
        {"protocol":"trojan","settings":{"servers":[{"address":"a.example","port":443},{"address":"c.example","port":"+80"},
                                                    {"address":"d.example","port":0},{"address":"e.example","port":"-5"},
                                                    {"address":"f.example","port":"80a"},{"address":"g.example"},
                                                    {"address":1,"port":1},{"address":"h.example","port":1.5}]}},
        {"protocol":"freedom","settings":{"vnext":"x"}},
        "junk"]})"),
                              0);
    EXPECT_EQ(server.endpoints(),
              (QList<Endpoint>{{"a.example", 443}, {"b.example", 8443}, {"c.example", 80}}));
    // With no remarks, the index 0 becomes the number 1 in the fallback name.
    EXPECT_EQ(server.name, QString::fromUtf8("Сервер 1"));
    EXPECT_EQ(server.proto, "VLESS · TCP");
}

// Any bytes in: an answer comes back, no crash and no hang.
TEST(ParseSubscription, HostileInput) {
    const QString longLine = "vless://u@h.example:1#" + QString(10'000'000, QLatin1Char('a'));
    // Invalid UTF-8, NUL bytes and the long line each still leave one readable server. Base64
    // junk, deep nesting and lone surrogates give none, and a failed result counts as zero.
    const struct {
        const char *label;
        QString text;
        qsizetype servers;
    } cases[] = {
        {"invalid UTF-8", QString::fromUtf8("vless://u@h.example:1#\xff\xfe\xc0\n\xed\xa0\x80"), 1},
        {"NUL bytes",
         QString::fromUtf8(QByteArray("vless://u\0@h.example:1\n\0\0vless://u@h.example:1#\0", 46)), 1},
        {"10 MB line", longLine, 1},
        {"10 MB of base64 junk", QString(10'000'000, QLatin1Char('Q')), 0},
        {"deeply nested JSON", QString(200'000, QLatin1Char('[')) + QString(200'000, QLatin1Char(']')), 0},
        {"deeply nested object", QString(100'000, QLatin1Char('{')) + "\"outbounds\"", 0},
        {"lone surrogates", QString(QChar(0xD800)) + "vless://u@h.example:1#" + QChar(0xDC00), 0},
    };
    for (const auto &c : cases) {
        const auto result = parseSubscription(c.text);
        EXPECT_EQ(result.hasValue() ? result->size() : 0, c.servers) << c.label;
        // parseKeyInput, cleanName and countryCode get the same text only to show that they
        // return; their results are not checked.
        parseKeyInput(c.text);
        cleanName(c.text);
        countryCode(c.text);
    }
    // The ten-million-character remark is kept whole as the name, not truncated.
    EXPECT_EQ(parseSubscription(longLine)->at(0)->name.size(), 10'000'000);
}

} // namespace
