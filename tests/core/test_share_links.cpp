// Share links of every scheme other than vless, and bodies that mix them.

#include "core/link_converters.h"
#include "core/subscription.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

// Parses text into an object; text that is invalid or is not an object gives an empty QJsonObject.
QJsonObject json(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

// Base64 of the literal's bytes, in the standard alphabet with padding unless other options are
// passed.
QString base64(const char *text, QByteArray::Base64Options options = QByteArray::Base64Encoding) {
    return QString::fromLatin1(QByteArray(text).toBase64(options));
}

// Reads a sample body from tests/core/data. A file that cannot be opened is a non-fatal failure
// and yields an empty string.
QString fixture(const char *name) {
    QFile file(QStringLiteral(TESSARO_SOURCE_DIR "/tests/core/data/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

LinkDocument convert(const QString &link) {
    if (link.startsWith(QLatin1String("vmess://"))) return vmessToConfig(link);
    if (link.startsWith(QLatin1String("trojan://"))) return trojanToConfig(link);
    if (link.startsWith(QLatin1String("ss://"))) return shadowsocksToConfig(link);
    return socksToConfig(link);
}

// Each link's proxy outbound in full, its name and its summary.
TEST(ShareLinks, Documents) {
    // Each case holds where its link comes from, the full expected proxy outbound, and the name
    // and proto that ServerConfig derives. Some cases show derived values: string numbers become
    // numbers, IPv6 brackets are removed, alpn is split on commas, and the fingerprint defaults to
    // "chrome". A trojan link without a fragment is named after its host.
    const struct {
        const char *from;
        QString link;
        QJsonObject proxy;
        QString name, proto;
    } cases[] = {
        {"v2rayNG issue #818: base64url JSON without padding, port as a number",
         "vmess://" + fixture("v2rayNG_issue818_vmess_payload.b64url_nopad.txt").trimmed(),
         json(R"({"tag":"proxy","protocol":"vmess","settings":{"vnext":[{"address":"test.test","port":443,
             "users":[{"id":"22b75474-4328-4dc5-ade4-0923366fe3a1","security":"auto"}]}]},
             "streamSettings":{"network":"ws","security":"tls",
             "tlsSettings":{"serverName":"test.test","fingerprint":"chrome"},
             "wsSettings":{"path":"/v2ray/d0c91ab/","host":"test.test"}}})"),
         QString::fromUtf8("自用LINODE日本2 - hkix直连 CLOUDFLARE CDN1移动宽带专用"),
         "VMESS · WebSocket · TLS"},
        {"ours: JSON form with numbers as strings, gRPC service in path, IPv6 in brackets",
         "vmess://" + base64(R"({"v":"2","ps":"G","add":"[2001:db8::1]","port":"8443","id":"u1","aid":"0",
             "scy":"aes-128-gcm","net":"grpc","type":"gun","path":"svc","tls":"tls","sni":"s.example",
             "alpn":"h2,http/1.1","fp":"firefox"})"),
         json(R"({"tag":"proxy","protocol":"vmess","settings":{"vnext":[{"address":"2001:db8::1","port":8443,
             "users":[{"id":"u1","security":"aes-128-gcm"}]}]},
             "streamSettings":{"network":"grpc","security":"tls",
             "tlsSettings":{"serverName":"s.example","fingerprint":"firefox","alpn":["h2","http/1.1"]},
             "grpcSettings":{"serviceName":"svc"}}})"),
         "G", "VMESS · gRPC · TLS"},
        {"husi RawUpdaterTest: the URL form",
         "vmess://uuid@example.com:10086?type=ws&security=tls&sni=sni.example.com&host=host.example.com"
         "&path=/path&encryption=auto#test-vmess",
         json(R"({"tag":"proxy","protocol":"vmess","settings":{"vnext":[{"address":"example.com","port":10086,
             "users":[{"id":"uuid","security":"auto"}]}]},
             "streamSettings":{"network":"ws","security":"tls",
             "tlsSettings":{"serverName":"sni.example.com","fingerprint":"chrome"},
             "wsSettings":{"path":"/path","host":"host.example.com"}}})"),
         "test-vmess", "VMESS · WebSocket · TLS"},
        {"libXray parse_share_test: TLS by default, named after the host",
         "trojan://secret@trojan.example.com:443?sni=trojan.example.com",
         json(R"({"tag":"proxy","protocol":"trojan","settings":{"servers":[{"address":"trojan.example.com",
             "port":443,"password":"secret"}]},"streamSettings":{"network":"tcp","security":"tls",
             "tlsSettings":{"serverName":"trojan.example.com","fingerprint":"chrome"}}})"),
         "trojan.example.com", "TROJAN · TCP · TLS"},
        {"ours: port 443 when absent, \"peer\" as the server name, encoded password; allowInsecure is not "
         "carried",
         "trojan://p%40ss@t.example?type=ws&path=%2Fw&host=cdn.example&peer=p.example&allowInsecure=1#T",
         json(R"({"tag":"proxy","protocol":"trojan","settings":{"servers":[{"address":"t.example","port":443,
             "password":"p@ss"}]},"streamSettings":{"network":"ws","security":"tls",
             "tlsSettings":{"serverName":"p.example","fingerprint":"chrome"},
             "wsSettings":{"path":"/w","host":"cdn.example"}}})"),
         "T", "TROJAN · WebSocket · TLS"},
        {"ours: Reality over gRPC",
         "trojan://"
         "pw@r.example:8443?security=reality&pbk=KEY&sid=ab&sni=www.example.com&type=grpc&serviceName=g",
         json(R"({"tag":"proxy","protocol":"trojan","settings":{"servers":[{"address":"r.example","port":8443,
             "password":"pw"}]},"streamSettings":{"network":"grpc","security":"reality",
             "realitySettings":{"serverName":"www.example.com","fingerprint":"chrome","publicKey":"KEY",
             "shortId":"ab","spiderX":""},"grpcSettings":{"serviceName":"g"}}})"),
         "r.example", "TROJAN · gRPC · Reality"},
        {"SIP002 description, Example1: base64url user part without padding",
         "ss://YWVzLTEyOC1nY206dGVzdA@192.168.100.1:8888#Example1",
         json(R"({"tag":"proxy","protocol":"shadowsocks","settings":{"servers":[{"address":"192.168.100.1",
             "port":8888,"method":"aes-128-gcm","password":"test"}]},
             "streamSettings":{"network":"tcp","security":"none"}})"),
         "Example1", "SHADOWSOCKS · TCP"},
        {"SIP002 description, Example3: a 2022 key percent-encoded",
         "ss://"
         "2022-blake3-aes-256-gcm:YctPZ6U7xPPcU%2Bgp3u%2BOQ2E%2FMjYi3K7Dbqhp5uM%2Brr0%3D@192.168.100.1:8888"
         "#Example3",
         json(R"({"tag":"proxy","protocol":"shadowsocks","settings":{"servers":[{"address":"192.168.100.1",
             "port":8888,"method":"2022-blake3-aes-256-gcm","password":"YchVV3M8bQRqV+yy3v+HU8R/IfJk4H9Qylbo2sG+rk4="}]},
             "streamSettings":{"network":"tcp","security":"none"}})"),
         "Example3", "SHADOWSOCKS · TCP"},
        {"rezmir99/sync mci.ss.raw: the whole-base64 form",
         "ss://YWVzLTEyOC1nY206c2hhZG93c29ja3M3QDE3My4yNDQuNTYuNjo0NDM=#US-1",
         json(R"({"tag":"proxy","protocol":"shadowsocks","settings":{"servers":[{"address":"173.244.56.6",
             "port":443,"method":"aes-128-gcm","password":"shadowsocks7"}]},
             "streamSettings":{"network":"tcp","security":"none"}})"),
         "US-1", "SHADOWSOCKS · TCP"},
        {"v2rayN's socks form: base64 login", "socks://dXNlcjpwYXNz@198.51.100.5:1080#S",
         json(
             R"({"tag":"proxy","protocol":"socks","settings":{"servers":[{"address":"198.51.100.5","port":1080,
             "users":[{"user":"user","pass":"pass"}]}]},"streamSettings":{"network":"tcp","security":"none"}})"),
         "S", "SOCKS · TCP"},
        {"ours: socks5 without a login", "socks5://[2001:db8::5]:1080",
         json(
             R"({"tag":"proxy","protocol":"socks","settings":{"servers":[{"address":"2001:db8::5","port":1080}]},
             "streamSettings":{"network":"tcp","security":"none"}})"),
         "2001:db8::5", "SOCKS · TCP"},
    };
    // Each document must hold exactly three outbounds in order: the proxy, then "direct"
    // (freedom), then "block" (blackhole). ASSERT stops the whole test at the first link that
    // fails to convert, printing its fault code.
    for (const auto &c : cases) {
        const auto document = convert(c.link);
        ASSERT_TRUE(document.hasValue()) << c.from << ": " << linkFaultCode(document.error()).toStdString();
        const QJsonArray outbounds = document->value(u"outbounds").toArray();
        ASSERT_EQ(outbounds.size(), 3) << c.from;
        EXPECT_EQ(outbounds[0].toObject(), c.proxy)
            << c.from << "\n"
            << QJsonDocument(outbounds[0].toObject()).toJson().toStdString();
        EXPECT_EQ(outbounds[1].toObject(), json(R"({"tag":"direct","protocol":"freedom"})")) << c.from;
        EXPECT_EQ(outbounds[2].toObject(), json(R"({"tag":"block","protocol":"blackhole"})")) << c.from;
        const ServerConfig server(*document, 0);
        EXPECT_EQ(server.name, c.name) << c.from;
        EXPECT_EQ(server.proto, c.proto) << c.from;
    }
}

// Each malformed link must fail with its expected fault. For example, vmess port 70000 or "x"
// gives badPort, and vmess in URL form has no default port, unlike trojan's 443. Shadowsocks
// "aes-128-gcm" with no colon gives badLink rather than emptyPassword, and rc4-md5 gives
// unknownMethod. Faults are compared through their linkFaultCode strings.
TEST(ShareLinks, MalformedLinksSayWhy) {
    const struct {
        QString link;
        LinkFault fault;
    } cases[] = {
        {"vmess://!!!notbase64", LinkFault::badBase64},
        {"vmess://" + base64(R"(["not an object"])"), LinkFault::badLink},
        {"vmess://" + base64(R"({"add":"example.com"})"), LinkFault::badPort},
        {"vmess://" + base64(R"({"add":"h.example","port":"70000","id":"u"})"), LinkFault::badPort},
        {"vmess://" + base64(R"({"add":"h.example","port":"x","id":"u"})"), LinkFault::badPort},
        {"vmess://" + base64(R"({"add":"h.example","port":443,"id":""})"), LinkFault::emptyId},
        {"vmess://" + base64(R"({"add":"","port":443,"id":"u"})"), LinkFault::noHost},
        {"vmess://u@h.example?type=ws", LinkFault::badPort}, // the URL form has no default port
        {"vmess://uuid@bad.example:notaport?encryption=none", LinkFault::badLink}, // libXray's bad line
        {"trojan://@h.example:443", LinkFault::emptyPassword},
        {"trojan://pw@h.example:0", LinkFault::badPort},
        {"trojan://pw@:443", LinkFault::noHost},
        {"ss://YWVzLTEyOC1nY206cHdk@ss.example.com#no-port", LinkFault::badPort},
        {"ss://" + base64("rc4-md5:pw") + "@h.example:1", LinkFault::unknownMethod},
        {"ss://" + base64("aes-128-gcm:") + "@h.example:1", LinkFault::emptyPassword},
        {"ss://" + base64("aes-128-gcm") + "@h.example:1", LinkFault::badLink},
        {"ss://***@h.example:1", LinkFault::badBase64},
        {"ss://" + base64("aes-128-gcm:pw@h.example"), LinkFault::badPort}, // legacy form without a port
        {"ss://YWVzLTEyOC1nY206cHdk@h.example:8388/?plugin=obfs-local%3Bobfs%3Dhttp",
         LinkFault::pluginUnsupported},
        {"socks://dXNlcg@h.example:1080", LinkFault::badBase64}, // "user" without a password
        {"socks5://h.example", LinkFault::badPort},
    };
    for (const auto &c : cases) {
        const auto document = convert(c.link);
        ASSERT_FALSE(document.hasValue()) << c.link.toStdString();
        EXPECT_EQ(linkFaultCode(document.error()), linkFaultCode(c.fault)) << c.link.toStdString();
    }
}

// Joins each server's proto with "|" so that a whole list's order and summaries compare as one
// string.
std::string protosOf(const ServerList &servers) {
    QStringList protos;
    for (const ServerPtr &server : servers)
        protos << server->proto;
    return protos.join(u'|').toStdString();
}

// The body mixes supported links, two unsupported ones (hysteria2 with CRLF, and hy2), one broken
// vmess line and an https URL. Every encoding must give the same four servers in input order. The
// note counts the two skipped links under the single name hysteria2, and malformed holds only the
// broken vmess line, so the https line is counted nowhere.
TEST(ShareLinks, MixedBodiesInEveryForm) {
    const QByteArray plain =
        "vless://3f1c9a6e-7b2d-4e0a-9c51-2d7f8e4b6a10@v.example:443?security=tls&type=ws#V\n"
        "vmess://" +
        QByteArray(R"({"add":"m.example","port":443,"id":"u","net":"tcp"})").toBase64() +
        "#M\n"
        "hysteria2://secret@h.example:443#H\r\n"
        "trojan://pw@t.example:443#T\n"
        "vmess://not*base64\n"
        "hy2://secret@h2.example:443\n"
        "ss://YWVzLTEyOC1nY206dGVzdA@s.example:8388#S\n"
        "https://example.com/not-a-server\n";
    const struct {
        const char *form;
        QString body;
    } forms[] = {
        {"plain", QString::fromLatin1(plain)},
        {"standard base64", QString::fromLatin1(plain.toBase64())},
        {"url-safe base64 without padding",
         QString::fromLatin1(plain.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))},
    };
    for (const auto &f : forms) {
        const auto body = readSubscription(f.body);
        ASSERT_TRUE(body.hasValue()) << f.form;
        EXPECT_EQ(protosOf(body->servers),
                  "VLESS · WebSocket · TLS|VMESS · TCP|TROJAN · TCP · TLS|SHADOWSOCKS · TCP")
            << f.form;
        EXPECT_EQ(body->note(), QString::fromUtf8("2 сервера пропущены: hysteria2 не поддерживается"))
            << f.form;
        EXPECT_EQ(body->malformed, (QMap<QString, int>{{"vmess bad_base64", 1}})) << f.form;
        // The log names the scheme and the reason, never a link or its secret.
        const QString log = body->logLines().join(QLatin1Char('\n'));
        EXPECT_TRUE(log.contains(QLatin1String("vmess bad_base64"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("secret")) || log.contains(QLatin1String("not*base64")))
            << log.toStdString();
    }
}

// Bodies taken from other projects, one plain and two in standard base64. Each must give the
// stated server count and first and last proto with no malformed lines.
TEST(ShareLinks, BodiesOfOtherProjects) {
    const struct {
        const char *file;
        qsizetype servers;
        QString firstProto, lastProto;
    } cases[] = {
        {"rezmir99_mci.ss.raw.plain.txt", 26, "TROJAN · TCP · TLS", "SHADOWSOCKS · TCP"},
        {"libxray_test_b64std_two_lines.txt", 2, "TROJAN · TCP · TLS", "SHADOWSOCKS · TCP"},
        {"husi_test_b64std_vless_vmess.txt", 2, "VLESS · gRPC · TLS", "VMESS · WebSocket · TLS"},
    };
    for (const auto &c : cases) {
        const auto body = readSubscription(fixture(c.file));
        ASSERT_TRUE(body.hasValue()) << c.file;
        EXPECT_EQ(body->servers.size(), c.servers) << c.file;
        EXPECT_EQ(body->servers.first()->proto, c.firstProto) << c.file;
        EXPECT_EQ(body->servers.last()->proto, c.lastProto) << c.file;
        EXPECT_TRUE(body->malformed.isEmpty()) << c.file;
    }
}

// When every line is unsupported, the error is of kind empty and its message also gives the skip
// count and the comma-joined scheme names, with hy2 folded into hysteria2. A body of malformed
// lines only carries no such note.
TEST(ShareLinks, OnlyUnsupportedLinksSayWhy) {
    const auto body =
        readSubscription("hysteria2://a@h.example:1\nhy2://b@h.example:2\ntuic://c@h.example:3\n");
    ASSERT_FALSE(body.hasValue());
    EXPECT_EQ(body.error().kind, SubError::Kind::empty);
    EXPECT_EQ(
        body.error().userMessage(),
        QString::fromUtf8(
            "В подписке нет подходящих серверов: 3 сервера пропущены: hysteria2, tuic не поддерживаются."));
    // Only malformed lines: the plain message, as before.
    EXPECT_EQ(readSubscription("vmess://broken").error(), SubError::empty());
}

// A body one character past kMaxBodyBytes (ASCII, so also one byte past) fails as tooLarge. With
// kMaxServers + 5 links, the first kMaxServers are kept in order, so the last is named
// N(kMaxServers − 1), and cut counts the 5 dropped. The log check hardcodes "10000", so it assumes
// kMaxServers is 10000.
TEST(ShareLinks, BoundsOnBodiesAndLists) {
    QString huge(kMaxBodyBytes + 1, QLatin1Char('a'));
    EXPECT_EQ(readSubscription(huge).error(), SubError::tooLarge());
    EXPECT_EQ(SubError::tooLarge().userMessage(), QString::fromUtf8("Подписка слишком большая"));

    QStringList lines;
    for (int i = 0; i < kMaxServers + 5; ++i)
        lines << QStringLiteral("vless://u@h%1.example:443#N%1").arg(i);
    const auto body = readSubscription(lines.join(QLatin1Char('\n')));
    ASSERT_TRUE(body.hasValue());
    EXPECT_EQ(body->servers.size(), kMaxServers);
    EXPECT_EQ(body->servers.last()->name, QStringLiteral("N%1").arg(kMaxServers - 1));
    EXPECT_EQ(body->cut, 5);
    EXPECT_TRUE(body->logLines().join(u'\n').contains(QLatin1String("5 servers past the first 10000")));
}

} // namespace
