// tessaroctl's network commands against the fake website on loopback: subscription URLs (with the
// device headers and the mirror), latency and the update check.

#include "fixtures/fake_backend.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace tessaro::testing {
namespace {

struct Outcome {
    int code;
    QString out;
    QString err;
};

class TessaroctlNet : public ::testing::Test {
protected:
    Outcome tessaroctl(const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSARO_WEB_ORIGIN"), QString::fromStdString(site.origin()));
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            env.insert(QLatin1String(name), home.path() + QLatin1Char('/') + QLatin1String(name));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // Under the sanitizers: Qt's HTTP thread can still be holding the last request when this
        // short-lived process tears the network manager down, and Qt then drops its state without
        // freeing it. The fetch code itself is leak-checked in-process by the network tests.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TESSAROCTL), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    int sitePort() const { return std::stoi(site.origin().substr(site.origin().rfind(':') + 1)); }

    static Answer text(int status, const std::string &body) {
        Answer a;
        a.status = status;
        a.body = body;
        a.contentType = "text/plain";
        return a;
    }

    QTemporaryDir home;
    FakeBackend site;
    const std::string links =
        "vless://id@127.0.0.1:443?security=tls#First\nvless://id@127.0.0.2:8443#Second\n";
};

TEST_F(TessaroctlNet, ServersFromAUrlIdentifyTheDevice) {
    site.on("GET", "/sub/tok", text(200, links));
    const Outcome r = tessaroctl({"servers", "--json", QString::fromStdString(site.origin() + "/sub/tok")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 2);

    const auto seen = site.requestsTo("/sub/tok");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("User-Agent"), "Happ/3.8.0 Tessaro-Desktop/1.5.4 (Linux)");
    EXPECT_EQ(seen[0].header("x-device-os"), "Linux");
    EXPECT_EQ(seen[0].header("x-hwid").size(), 32u);
}

TEST_F(TessaroctlNet, SubscriptionErrorsAndTheMirror) {
    site.on("GET", "/sub/blocked", text(403, links));
    site.on("GET", "/sub/empty", text(200, ""));
    site.on("GET", "/s/mirrored", text(200, links));
    // Another host than the website's (a link on the website's own host is never mirrored).
    const std::string unreachable = "http://127.0.0.2:" + std::to_string(refusedPort());
    struct Case {
        std::string url;
        int code;
        QString fragment; // of stdout on success, of stderr on failure
    };
    const Case cases[] = {
        {site.origin() + "/sub/blocked", 2, QStringLiteral("Сервер отказал")},
        {site.origin() + "/sub/empty", 2, QStringLiteral("В подписке нет серверов")},
        {unreachable + "/sub/mirrored", 0, QStringLiteral("Second")}, // through the website's mirror
        {unreachable + "/x/sub/mirrored", 2, QStringLiteral("Сервер подписки не отвечает (")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const Outcome r = tessaroctl({"servers", QString::fromStdString(c.url)});
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE((c.code == 0 ? r.out : r.err).contains(c.fragment)) << (r.out + r.err).toStdString();
    }
}

TEST_F(TessaroctlNet, PingShowsLatencyOrNoAnswer) {
    const QString source =
        QStringLiteral("links:vless://id@127.0.0.1:%1#Open\nvless://id@127.0.0.1:%2#Closed")
            .arg(sitePort())
            .arg(refusedPort());
    const Outcome plain = tessaroctl({"ping", source});
    ASSERT_EQ(plain.code, 0) << plain.err.toStdString();
    EXPECT_TRUE(plain.out.contains(QRegularExpression(QStringLiteral("\\d+ мс  Open"))))
        << plain.out.toStdString();
    EXPECT_TRUE(plain.out.contains(QStringLiteral("нет ответа  Closed"))) << plain.out.toStdString();

    const QJsonArray json =
        QJsonDocument::fromJson(tessaroctl({"ping", "--json", source}).out.toUtf8()).array();
    ASSERT_EQ(json.size(), 2);
    EXPECT_GE(json[0].toObject()["ms"].toInt(), 1);
    EXPECT_TRUE(json[1].toObject()["ms"].isNull());
}

TEST_F(TessaroctlNet, UpdateCheck) {
    const auto manifest = [](const char *version) {
        return QStringLiteral(R"({"version": "%1", "url": "https://example.net/a.zip", "sha256": "ab"})")
            .arg(QLatin1String(version))
            .toStdString();
    };
    site.on("GET", "/app/latest-linux.json", text(200, manifest("1.6.0")));
    EXPECT_EQ(tessaroctl({"update", "--check"}).out.trimmed(), QStringLiteral("1.6.0"));
    site.on("GET", "/app/latest-linux.json", text(200, manifest("1.5.4")));
    EXPECT_EQ(tessaroctl({"update", "--check"}).out.trimmed(), QStringLiteral("У вас последняя версия"));
    // A check that got no manifest says so instead of reporting the latest version.
    site.on("GET", "/app/latest-linux.json", text(200, "<html>busy</html>"));
    const auto failed = tessaroctl({"update", "--check"});
    EXPECT_EQ(failed.out, QString());
    EXPECT_TRUE(failed.err.startsWith(QStringLiteral("Не удалось проверить обновления")))
        << failed.err.toStdString();
    EXPECT_EQ(failed.code, 3);
}

} // namespace
} // namespace tessaro::testing
