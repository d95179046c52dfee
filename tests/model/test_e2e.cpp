// The whole way as a user goes, in a private network namespace: a subscription on the fake website
// links to a local v2ray VLESS server; it is added, connected through the real service (v2ray as the
// Xray core, the stand-in sing-box), carries a request, reconnects on a list change, and ends in the
// exit message after the core crashed four times. Then the same through tessaroctl.

#include "model_env.h"

#include "svc/svc_harness.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>

#include <csignal>

using namespace tessaro;
using namespace tessaro::testing;
namespace harness = ::tessaro::svc::test;
using State = AppModel::VpnState;

namespace {

constexpr int kVlessPort = 20443;
const QString kUserId = QStringLiteral("6a3b1f0e-8f44-4b5e-9d7a-2c1e5f0a9b31");

// Debian's v2ray serving one inbound on loopback.
class V2rayServer {
public:
    V2rayServer(const QString &folder, const QJsonObject &inbound) {
        const QJsonObject config{{"log", QJsonObject{{"loglevel", "warning"}}},
                                 {"inbounds", QJsonArray{inbound}},
                                 {"outbounds", QJsonArray{QJsonObject{{"protocol", "freedom"}}}}};
        QFile file(folder + "/v2ray-server.json");
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(config).toJson());
        file.close();
        process.start(QStringLiteral("/usr/bin/v2ray"), {"-config", file.fileName()});
        process.waitForStarted();
    }
    ~V2rayServer() {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

class VlessServer : public V2rayServer {
public:
    explicit VlessServer(const QString &folder)
        : V2rayServer(folder, QJsonObject{{"listen", "127.0.0.1"},
                                          {"port", kVlessPort},
                                          {"protocol", "vless"},
                                          {"settings",
                                           QJsonObject{{"clients", QJsonArray{QJsonObject{{"id", kUserId}}}},
                                                       {"decryption", "none"}}},
                                          {"streamSettings", QJsonObject{{"network", "tcp"}}}}) {}
};

// A GET through the core's SOCKS port; the body, or "" on failure.
// Both inbounds take only the start's login: it is read from the document the service wrote.
QString getThroughTunnel(const harness::HttpServer &internet, const harness::ServiceRun &service) {
    const auto document = harness::Json::parse(harness::readText(service.folder() + "/data/xray.json"));
    harness::Json login;
    for (const auto &inbound : document["inbounds"])
        if (inbound.value("tag", "") == "http") login = inbound["settings"]["accounts"][0];
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 10809,
                                   QString::fromStdString(login.value("user", "")),
                                   QString::fromStdString(login.value("pass", ""))));
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1/through-the-tunnel").arg(internet.port())));
    request.setTransferTimeout(10000);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString body =
        reply->error() == QNetworkReply::NoError ? QString::fromUtf8(reply->readAll()) : QString();
    delete reply;
    return body;
}

bool socksAnswers() {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, 10808);
    return socket.waitForConnected(1000);
}

// The running v2ray client of the service (the wrapper replaces itself with it, reading its adapted
// copy of the document). The test's private PID namespace holds no other.
qint64 corePid() {
    const QByteArray marker = ".as-xray.json";
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool numeric = false;
        const qint64 pid = QFileInfo(dir).fileName().toLongLong(&numeric);
        if (!numeric) continue;
        QFile cmdline(dir + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker)) return pid;
    }
    return 0;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        setWebOrigin(site.origin());
        site.on("GET", "/sub/e2e",
                textAnswer(QStringLiteral("vless://%1@127.0.0.1:%2?type=tcp&security=none#E2E")
                               .arg(kUserId)
                               .arg(kVlessPort)));
        options.xray = TESSARO_SOURCE_DIR "/tests/stubs/v2ray-as-xray.sh";
        options.env["TESSARO_PROBE_ENDPOINTS"] =
            "127.0.0.1:" + std::to_string(internet.port()) + "=probe.test";
    }
    QString subscription() const { return QString::fromStdString(site.origin()) + "/sub/e2e"; }

    FakeBackend site;
    harness::HttpServer internet;
    harness::ServiceOptions options;
};

TEST_F(EndToEnd, ThroughTheModel) {
    harness::ServiceRun service(options);
    VlessServer vless(QString::fromStdString(service.folder()));
    MemoryStore store;
    ModelRun model(store);

    ASSERT_EQ(run(model->addKey(subscription())), std::nullopt);
    EXPECT_EQ(model->currentSub()->name, QStringLiteral("E2E"));
    run(model->connect());
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
    EXPECT_EQ(getThroughTunnel(internet, service), QStringLiteral("hello from the test internet\n"));
    ASSERT_TRUE(waitFor([&] { return model->total() > 0 && model->down() > 0; }, 8000));

    const auto launches = service.launches().size();
    ASSERT_EQ(run(model->addSite(QStringLiteral("192.0.2.77"))), std::nullopt);
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
    EXPECT_EQ(service.launches().size(), launches + 1); // the stand-in sing-box records its launches
    EXPECT_EQ(getThroughTunnel(internet, service), QStringLiteral("hello from the test internet\n"));

    // The service restarts a crashed core three times; the fourth crash is reported. Each crash comes
    // once the restarted core is serving again, as a real one would.
    for (int crash = 0; crash < 4; ++crash) {
        qint64 pid = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                return harness::call({{"cmd", "status"}})["respawns"] == crash && socksAnswers() &&
                       (pid = corePid()) > 0;
            },
            20000))
            << crash;
        ::kill(pid_t(pid), SIGKILL);
        ASSERT_TRUE(waitFor([&] { return corePid() != pid; }, 15000)) << crash;
    }
    ASSERT_TRUE(waitFor([&] { return model->vpnState() == State::Error; }, 20000));
    EXPECT_TRUE(model->vpnError().startsWith(QStringLiteral("VPN остановился (xray). ")))
        << model->vpnError().toStdString();

    run(model->disconnect());
    EXPECT_EQ(model->vpnState(), State::Off);
    EXPECT_FALSE(harness::call({{"cmd", "status"}})["running"] == true);
}

TEST_F(EndToEnd, ThroughTessaroctl) {
    harness::ServiceRun service(options);
    VlessServer vless(QString::fromStdString(service.folder()));
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(name), home.path() + '/' + QLatin1String(name));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess add;
    add.setProcessEnvironment(env);
    add.start(QStringLiteral(TESSAROCTL), {"add", subscription()});
    ASSERT_TRUE(add.waitForFinished(60000));
    EXPECT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();
    EXPECT_TRUE(add.readAllStandardOutput().contains("Подписка добавлена"));

    QProcess ctl;
    ctl.setProcessEnvironment(env);
    QString output;
    QObject::connect(&ctl, &QProcess::readyReadStandardOutput,
                     [&] { output += QString::fromUtf8(ctl.readAllStandardOutput()); });
    ctl.start(QStringLiteral(TESSAROCTL), {"connect"});
    ASSERT_TRUE(waitFor([&] { return output.contains(QStringLiteral("VPN включён")); }, 60000))
        << output.toStdString() << ctl.readAllStandardError().toStdString();
    EXPECT_EQ(getThroughTunnel(internet, service), QStringLiteral("hello from the test internet\n"));
    ASSERT_TRUE(waitFor([&] { return output.contains(QStringLiteral("↓ ")); }, 10000))
        << output.toStdString();

    ctl.terminate(); // SIGTERM: disconnect, then exit
    ASSERT_TRUE(ctl.waitForFinished(30000));
    output += QString::fromUtf8(ctl.readAllStandardOutput());
    EXPECT_EQ(ctl.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ctl.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("VPN выключен"))) << output.toStdString();
    EXPECT_FALSE(harness::call({{"cmd", "status"}})["running"] == true);
}

// A shadowsocks line from a body that mixes in a scheme the core does not speak: the document made
// from it is one a real core accepts and carries traffic with.
TEST_F(EndToEnd, ShadowsocksLineOfAMixedBody) {
    constexpr int kShadowsocksPort = 20488;
    Answer body = textAnswer(QStringLiteral("hysteria2://pw@127.0.0.1:1#Skipped\nss://%1@127.0.0.1:%2#SS\n")
                                 .arg(QString::fromLatin1(QByteArray("aes-128-gcm:e2e-secret")
                                                              .toBase64(QByteArray::Base64UrlEncoding |
                                                                        QByteArray::OmitTrailingEquals)))
                                 .arg(kShadowsocksPort));
    body.headers = {{"subscription-userinfo", "upload=0; download=1073741824; total=10737418240; expire=0"},
                    {"profile-title", "E2E provider"}};
    site.on("GET", "/sub/mixed", body);
    harness::ServiceRun service(options);
    V2rayServer server(QString::fromStdString(service.folder()),
                       QJsonObject{{"listen", "127.0.0.1"},
                                   {"port", kShadowsocksPort},
                                   {"protocol", "shadowsocks"},
                                   {"settings", QJsonObject{{"method", "aes-128-gcm"},
                                                            {"password", "e2e-secret"},
                                                            {"network", "tcp,udp"}}}});
    MemoryStore store;
    ModelRun model(store);

    ASSERT_EQ(run(model->addKey(QString::fromStdString(site.origin()) + "/sub/mixed")), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return model->servers().size() == 1; }, 10000));
    EXPECT_EQ(model->servers().first()->proto, QStringLiteral("SHADOWSOCKS · TCP"));
    EXPECT_EQ(model->serversNote(), QStringLiteral("1 сервер пропущен: hysteria2 не поддерживается"));
    // The title names the subscription; what the headers said stays with it.
    EXPECT_EQ(model->currentSub()->name, QStringLiteral("E2E provider"));
    EXPECT_EQ(model->subscriptions()->current()["quota"].toString(), QStringLiteral("1 из 10 ГБ"));
    EXPECT_EQ(LocalSub::load(store).last().info.total, 10737418240);
    run(model->connect());
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
    EXPECT_EQ(getThroughTunnel(internet, service), QStringLiteral("hello from the test internet\n"));
    run(model->disconnect());
}

TEST(Tessaroctl, RefusesBesideTheRunningApplication) {
    QLocalServer application; // at the application's socket in the test's private runtime folder
    ASSERT_TRUE(application.listen(appSocketName()));
    for (const QStringList &args :
         {QStringList{"subs"}, QStringList{"status"}, QStringList{"connect"}, QStringList{"list"},
          QStringList{"choose", "S1"}, QStringList{"add", "x"}}) {
        QProcess ctl;
        ctl.start(QStringLiteral(TESSAROCTL), args);
        ASSERT_TRUE(ctl.waitForFinished(30000));
        EXPECT_EQ(ctl.exitCode(), 3) << args.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(ctl.readAllStandardError())
                        .contains(QStringLiteral("приложение Tessaro запущено")));
    }
}

} // namespace
