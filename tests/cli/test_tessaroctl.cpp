// tessaroctl as a user runs it: arguments in, stdout/stderr/exit code out.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Result of one run of the binary: its exit code, and stdout and stderr decoded as UTF-8.
struct Outcome {
    int code;
    QString out;
    QString err;
};

// Starts the binary at the compile-time path TESSAROCTL and writes stdinData to it. It then closes
// the write channel so that a command reading "-" sees end of input instead of waiting. A run that
// does not finish in 30 s is a non-fatal failure, and whatever was captured by then is still
// returned.
Outcome tessaroctl(const QStringList &args, const QByteArray &stdinData = {}) {
    QProcess p;
    p.start(QStringLiteral(TESSAROCTL), args);
    p.write(stdinData);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Path built at compile time by joining string literals with TESSARO_SOURCE_DIR; the JSON test
// expects this file to hold six servers.
const QString sample = QStringLiteral(TESSARO_SOURCE_DIR "/samples/subscription.txt");

// Two vless links: First on a.example.net:443 with TLS, and Second on b.example.net:8443 over
// WebSocket. The xray tests pick between them by name.
const QByteArray twoLinks = "vless://id@a.example.net:443?security=tls#First\n"
                            "vless://id@b.example.net:8443?type=ws#Second\n";

// Table of single runs. The exit codes seen here are 0 for success, 1 for an argument that is not
// a key, site or address, 2 for a subscription that cannot be read, and 64 for a usage error. An
// argument of "-" makes the command read its input from stdin.
TEST(Tessaroctl, ExitCodesAndMessages) {
    struct Case {
        QStringList args;
        QByteArray input;
        int code;
        QString out; // expected stdout (trimmed), when not null
        QString err; // a fragment of stderr, when not null
    };
    // An out of "" requires empty stdout, while {} leaves stdout unchecked. The 16 MiB + 1 byte
    // body checks the size bound on subscriptions. The last case has both strings null, so it
    // checks only that no arguments gives exit code 64.
    const Case cases[] = {
        {{"classify", " qd-ab12-cd34-ef56\n"},
         {},
         0,
         R"({"kind":"accountKey","value":"QD-AB12-CD34-EF56"})",
         {}},
        {{"classify", "-"},
         "https://example.net/sub/abc\n",
         0,
         R"({"kind":"subscriptionUrl","value":"https://example.net/sub/abc"})",
         {}},
        {{"classify", "hello there"}, {}, 1, "", QStringLiteral("Не похоже на ключ")},
        {{"site", "HTTPS://WWW.Example.COM:8080/path?q#f"}, {}, 0, "example.com", {}},
        {{"site", "localhost"}, {}, 1, "", QStringLiteral("Не похоже на адрес сайта")},
        {{"servers", "-"}, "nothing here", 2, "", QStringLiteral("В подписке нет серверов")},
        {{"servers", "/nonexistent/body"}, {}, 2, "", QStringLiteral("/nonexistent/body")},
        {{"servers", "-"},
         "hysteria2://pw@192.0.2.1:443#H\ntuic://u:p@192.0.2.2:443",
         2,
         "",
         QStringLiteral("2 сервера пропущены: hysteria2, tuic не поддерживаются")},
        {{"servers", "-"},
         QByteArray(16 * 1024 * 1024 + 1, 'a'),
         2,
         "",
         QStringLiteral("Подписка слишком большая")},
        {{"xray", "-", "--site", "not a site"}, twoLinks, 1, "", QStringLiteral("Не похоже на адрес сайта")},
        {{"singbox", "--bypass", "2001:db8::1"}, {}, 1, "", QStringLiteral("2001:db8::1")},
        {{"frobnicate"}, {}, 64, "", QStringLiteral("unknown command")},
        {{"servers", "-", "--colour"}, {}, 64, "", QStringLiteral("unknown option --colour")},
        {{"site"}, {}, 64, "", QStringLiteral("usage: tessaroctl site")},
        {{}, {}, 64, {}, {}},
    };
    for (const auto &c : cases) {
        // Labels any failure in this iteration with the case's arguments joined by spaces.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome r = tessaroctl(c.args, c.input);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        // A null QString means "not checked"; an empty literal "" is not null, so it requires
        // empty output.
        if (!c.out.isNull()) {
            EXPECT_EQ(r.out.trimmed(), c.out);
        }
        if (!c.err.isNull()) {
            EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        }
    }
}

// Reads the sample as JSON. Each entry carries name, country, a proto summary, endpoints as [host,
// port] pairs and the full config under "json". The options are given before the file path.
TEST(Tessaroctl, ServersJsonDescribesEveryEntry) {
    // Options may come before the argument.
    const Outcome r = tessaroctl({"servers", "--json", sample});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(list.size(), 6);
    const QJsonObject first = list[0].toObject();
    EXPECT_EQ(first["name"].toString(), QStringLiteral("Германия Франкфурт"));
    EXPECT_EQ(first["country"].toString(), "de");
    EXPECT_EQ(first["proto"].toString(), QStringLiteral("VLESS · TCP · Reality"));
    EXPECT_EQ(first["endpoints"].toArray(), (QJsonArray{QJsonArray{"de1.example.net", 443}}));
    EXPECT_TRUE(first["json"].toObject()["outbounds"].isArray());
    // "Warsaw test" has a country; an entry without one has JSON null.
    const Outcome plain = tessaroctl({"servers", "-", "--json"}, "vless://id@192.0.2.1:443#Somewhere\n");
    // The link has no country in its name, so "country" must be JSON null rather than missing or
    // an empty string.
    EXPECT_TRUE(QJsonDocument::fromJson(plain.out.toUtf8()).array()[0].toObject()["country"].isNull());
}

// The plain table output has one header line and one line per server; IPv6 endpoints are shown in
// brackets with the port.
TEST(Tessaroctl, ServersTableListsNamesAndEndpoints) {
    const Outcome r = tessaroctl({"servers", sample});
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Amsterdam 2")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("[2001:db8::10]:443")));
    EXPECT_EQ(r.out.trimmed().split('\n').size(), 7); // header + six servers
}

// The mixed body is base64-encoded before it is piped in, so the servers command must decode it.
// The supported links keep their input order, the hy2 line is reported under the name hysteria2,
// and the note goes to stderr while the exit code stays 0.
TEST(Tessaroctl, ServersOfAMixedBody) {
    const QByteArray body = "trojan://pw@192.0.2.1:443?type=ws&path=%2Fw#Trojan\n"
                            "ss://YWVzLTEyOC1nY206dGVzdA@192.0.2.2:8388#SS\n"
                            "hy2://pw@192.0.2.3:443#H\n" +
                            twoLinks;
    const Outcome r = tessaroctl({"servers", "-", "--json"}, body.toBase64());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QStringList protos;
    for (const QJsonValue &server : QJsonDocument::fromJson(r.out.toUtf8()).array())
        protos << server["proto"].toString();
    EXPECT_EQ(
        protos.join('|'),
        QStringLiteral("TROJAN · WebSocket · TLS|SHADOWSOCKS · TCP|VLESS · TCP · TLS|VLESS · WebSocket"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("1 сервер пропущен: hysteria2 не поддерживается")))
        << r.err.toStdString();
}

TEST(Tessaroctl, XrayUsesTheNamedServerElseTheFirst) {
    const auto address = [](const Outcome &r) {
        const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
        return doc["outbounds"][0]["settings"]["vnext"][0]["address"].toString();
    };
    EXPECT_EQ(address(tessaroctl({"xray", "-", "--server", "Second"}, twoLinks)), "b.example.net");
    EXPECT_EQ(address(tessaroctl({"xray", "-", "--server", "Nope"}, twoLinks)), "a.example.net");
    const Outcome withSite = tessaroctl({"xray", "-", "--site", "WWW.Example.org"}, twoLinks);
    const QJsonObject rule = QJsonDocument::fromJson(withSite.out.toUtf8())
                                 .object()["routing"]
                                 .toObject()["rules"]
                                 .toArray()[0]
                                 .toObject();
    EXPECT_EQ(rule["domain"].toArray(), (QJsonArray{"domain:example.org"}));
}

// Runs without a subscription argument. The bypass IPv4 address becomes a /32 entry in the first
// inbound's route_exclude_address. The "steam" app becomes a process-path regex, and the site goes
// into a domain list. The plain contains() checks need compact output with unescaped slashes.
TEST(Tessaroctl, SingboxTakesProgramsSitesAndBypassAddresses) {
    const Outcome r =
        tessaroctl({"singbox", "--app", "steam", "--site", "example.com", "--bypass", "192.0.2.7"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(doc["inbounds"][0]["route_exclude_address"].toArray(), (QJsonArray{"192.0.2.7/32"}));
    EXPECT_TRUE(r.out.contains(R"("(?i)/steamapps/common/")"));
    EXPECT_TRUE(r.out.contains(R"("domain":["example.com"])"));
}

} // namespace
