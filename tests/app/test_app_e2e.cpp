// The application as a user runs it, in a private network namespace under Xvfb: the real service with
// the stand-in cores and a subscription kept on this computer. A second start with tessaro://connect
// brings the VPN up (model and tray say so), tessaro://disconnect takes it down, and Ctrl+Q in the
// window quits, which stops the service's cores. Through the accessibility tree, as a screen reader
// would: the power button and a server row steer what the service runs, and the browser sign-in
// against the fake website ends onboarding with the account in the sidebar.

#include "a11y.h"
#include "app_env.h"

#include "app/application.h"
#include "core/format.h"
#include "model/local_sub.h"
#include "svc/svc_harness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <QtQml/qqmlextensionplugin.h>
Q_IMPORT_QML_PLUGIN(TessaroPlugin)

using namespace tessaro;
using namespace tessaro::testing;
namespace harness = ::tessaro::svc::test;
using State = AppModel::VpnState;

namespace {

// A second start of the program with `argument`; its exit status (-1 when it did not end).
int secondStart(const QString &argument) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(TESSARO_BIN), {argument});
    // The running instance answers from this thread's event loop, so wait while processing events.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Server Sn at 127.0.0.n, a closed loopback port: the stand-in cores take any document.
QString serverHost(int n) {
    return QStringLiteral("127.0.0.%1").arg(n);
}

// Two entries, S1 and S2.
QString localLinks() {
    QStringList lines;
    for (int i = 1; i <= 2; ++i)
        lines << QStringLiteral("vless://00000000-0000-4000-8000-%1@%2:9?type=tcp&security=none#S%3")
                     .arg(i, 12, 10, QLatin1Char('0'))
                     .arg(serverHost(i))
                     .arg(i);
    return lines.join('\n');
}

// The server address of the proxy outbound in the Xray document the service last wrote ("" when none).
QString proxyAddress(const harness::ServiceRun &service) {
    const auto document =
        harness::Json::parse(harness::readText(service.folder() + "/data/xray.json"), nullptr, false);
    if (!document.is_object() || !document.contains("outbounds")) return {};
    for (const auto &outbound : document["outbounds"])
        if (outbound.value("tag", "") == "proxy")
            return QString::fromStdString(outbound["settings"]["vnext"][0].value("address", ""));
    return {};
}

Answer jsonAnswer(const QJsonObject &body) {
    Answer answer;
    answer.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    return answer;
}

bool tunnelRunning() {
    return harness::call({{"cmd", "status"}})["running"] == true;
}

} // namespace

// The real service with stand-in cores, a stored local subscription past onboarding, and the
// application with its window over them.
class AppEndToEnd : public ::testing::Test {
protected:
    static harness::ServiceOptions serviceOptions(const harness::HttpServer &internet) {
        harness::ServiceOptions options;
        options.env["TESSARO_PROBE_ENDPOINTS"] =
            "127.0.0.1:" + std::to_string(internet.port()) + "=probe.test";
        return options;
    }
    static MemoryStore &withLocalSub(MemoryStore &store) {
        LocalSub::save(store, {LocalSub{"l", "Local", QStringLiteral("links:") + localLinks(), 1}});
        store.setString("guest", "true");
        return store;
    }
    void TearDown() override { endModel(model); }

    harness::HttpServer internet;
    harness::ServiceRun service{serviceOptions(internet)};
    MemoryStore store;
    AppModel model{AppModel::Options{&withLocalSub(store), std::nullopt, {"tessaro"}, 1.0}};
    Application application{model, {"tessaro"}};
};

TEST_F(AppEndToEnd, LinksSwitchTheVpnAndQuittingStopsTheCores) {
    ASSERT_TRUE(application.start());
    ASSERT_NE(application.window(), nullptr);
    EXPECT_TRUE(application.window()->isVisible());
    // The tray is made after the window's first frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return application.tray() != nullptr; }, 10000));
    EXPECT_EQ(application.tray()->statusText(), QStringLiteral("○ Не подключено"));

    EXPECT_EQ(secondStart(QStringLiteral("tessaro://connect/ignored?path=1")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.vpnState() == State::On; }, 30000))
        << model.vpnError().toStdString();
    EXPECT_EQ(application.tray()->statusText(), QStringLiteral("● Подключено"));
    EXPECT_TRUE(tunnelRunning());
    EXPECT_FALSE(service.cores().empty());

    EXPECT_EQ(secondStart(QStringLiteral("tessaro://start")), 0);
    QTest::qWait(300);
    EXPECT_EQ(model.vpnState(), State::On) << "another host does nothing";

    EXPECT_EQ(secondStart(QStringLiteral("tessaro://disconnect")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.vpnState() == State::Off; }, 15000));
    EXPECT_EQ(application.tray()->statusText(), QStringLiteral("○ Не подключено"));
    EXPECT_FALSE(tunnelRunning());

    EXPECT_EQ(secondStart(QStringLiteral("tessaro://connect")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.vpnState() == State::On; }, 30000));
    ASSERT_FALSE(service.cores().empty());

    // Ctrl+Q asks to quit; quitting runs the termination the program's entry runs after its loop.
    QSignalSpy quit(&application.commands(), &AppCommands::quitRequested);
    QTest::keyClick(application.window(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(quit.size(), 1);
    model.terminate();
    EXPECT_FALSE(tunnelRunning());
    EXPECT_TRUE(harness::waitUntil([&] { return service.cores().empty(); }, std::chrono::seconds(10)));
}

TEST_F(AppEndToEnd, PowerButtonAndServerRowSteerTheServiceThroughAccessibility) {
    ASSERT_TRUE(application.start());
    QQuickWindow *window = application.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    ASSERT_TRUE(pressButton(window, QStringLiteral("Подключить VPN")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.vpnState() == State::On; }, 30000))
        << model.vpnError().toStdString();
    EXPECT_NE(awaitAccessible(window, QAccessible::StaticText, QStringLiteral("Подключено")), nullptr);
    EXPECT_NE(awaitAccessible(window, QAccessible::Button, QStringLiteral("Отключить VPN")), nullptr);
    // The counters come through the service and show in the sidebar.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return model.total() > 0 &&
                   findAccessible(window, QAccessible::StaticText,
                                  QStringLiteral("Всего ") + bytesText(model.total(), false)) != nullptr;
        },
        10000))
        << model.total();

    // Whichever server the first start took, the row of the other one moves the tunnel there.
    const QString first = proxyAddress(service);
    ASSERT_TRUE(first == serverHost(1) || first == serverHost(2)) << first.toStdString();
    const int other = first == serverHost(1) ? 2 : 1;
    model.setSheetOpen(true);
    ASSERT_TRUE(pressButton(window, QStringLiteral("S%1").arg(other)));
    // Choosing while connected moves the running tunnel.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return proxyAddress(service) == serverHost(other) && model.vpnState() == State::On; }, 30000))
        << model.vpnError().toStdString();
    EXPECT_EQ(model.chosenServerName(), QStringLiteral("S%1").arg(other));

    ASSERT_TRUE(pressButton(window, QStringLiteral("Отключить VPN")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.vpnState() == State::Off; }, 15000));
    EXPECT_FALSE(tunnelRunning());
    ASSERT_TRUE(pressButton(window, QStringLiteral("Подключить VPN")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.vpnState() == State::On; }, 30000))
        << model.vpnError().toStdString();
    EXPECT_TRUE(tunnelRunning());
    EXPECT_EQ(proxyAddress(service), serverHost(other));

    model.terminate();
    EXPECT_TRUE(harness::waitUntil([&] { return service.cores().empty(); }, std::chrono::seconds(10)));
}

TEST(SignInEndToEnd, BrowserSignInEndsOnboardingWithTheAccountInTheSidebar) {
    harness::ServiceRun service;
    FakeBackend site;
    setWebOrigin(site.origin());
    const QString origin = QString::fromStdString(site.origin());
    site.on("POST", "/api/app/link/start",
            jsonAnswer({{"code", "Ab12"}, {"secret", "s3cret"}, {"url", origin + "/lk?link=Ab12"}}));
    site.on("GET", "/api/app/link/poll", jsonAnswer({{"status", "pending"}}));
    Answer me = jsonAnswer({{"login", "ivan.petrov"}, {"role", "user"}, {"subs", QJsonArray{}}});
    me.bearer = "T0K";
    site.on("GET", "/api/auth/me", me);

    // The browser: a stand-in xdg-open first on PATH that notes the address it was asked to open.
    QTemporaryDir bin;
    const QString opened = bin.filePath(QStringLiteral("opened"));
    {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >>'%1'\n").arg(opened).toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        setWebOrigin("http://127.0.0.1:" + std::to_string(refusedPort()));
    });

    MemoryStore store;
    AppModel model(AppModel::Options{&store, std::nullopt, {"tessaro"}, 1.0});
    const auto ending = qScopeGuard([&] { endModel(model); });
    Application application(model, {"tessaro"});
    ASSERT_TRUE(application.start());
    QQuickWindow *window = application.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(model.onboarding());

    // The greeting, "I have an account", then the website.
    for (const char *button : {"Начать", "Да, войти в аккаунт", "Войти через сайт"})
        ASSERT_TRUE(pressButton(window, QString::fromUtf8(button))) << button;
    // One whole line once the stand-in is done writing.
    QString address;
    const auto read = [&] {
        QFile record(opened);
        address = record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()) : QString();
        return address.endsWith('\n');
    };
    ASSERT_TRUE(QTest::qWaitFor(read, 10000));
    EXPECT_EQ(address, origin + "/lk?link=Ab12\n");
    EXPECT_TRUE(model.onboarding()) << "waiting for the browser";

    // The user confirms on the website; the next poll brings the token.
    site.on("GET", "/api/app/link/poll", jsonAnswer({{"status", "done"}, {"token", "T0K"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.onboarding(); }, 30000));
    EXPECT_NE(awaitAccessible(window, QAccessible::Button, QStringLiteral("ivan.petrov")), nullptr);
    const auto polls = site.requestsTo("/api/app/link/poll");
    ASSERT_FALSE(polls.empty());
    EXPECT_EQ(QUrlQuery(QString::fromStdString(polls.back().query)).queryItemValue(QStringLiteral("secret")),
              QStringLiteral("s3cret"));

    model.terminate();
}
