// The application as a user runs it, in a private network namespace under Xvfb: the real service with
// the stand-in cores and a subscription kept on this computer. A second start with tessaro://connect
// brings the VPN up (model and tray say so), tessaro://disconnect takes it down, and Ctrl+Q in the
// window quits, which stops the service's cores.

#include "app_env.h"

#include "app/application.h"
#include "model/local_sub.h"
#include "svc/svc_harness.h"

#include <QProcess>
#include <QSignalSpy>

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

// Two entries on a closed loopback port: the stand-in cores take any document.
QString localLinks() {
    QStringList lines;
    for (int i = 1; i <= 2; ++i)
        lines << QStringLiteral("vless://00000000-0000-4000-8000-%1@127.0.0.1:9?type=tcp&security=none#S%2")
                     .arg(i, 12, 10, QLatin1Char('0'))
                     .arg(i);
    return lines.join('\n');
}

bool tunnelRunning() {
    return harness::call({{"cmd", "status"}})["running"] == true;
}

} // namespace

TEST(AppEndToEnd, LinksSwitchTheVpnAndQuittingStopsTheCores) {
    harness::HttpServer internet;
    harness::ServiceOptions options;
    options.env["TESSARO_PROBE_ENDPOINTS"] = "127.0.0.1:" + std::to_string(internet.port()) + "=probe.test";
    harness::ServiceRun service(options);

    MemoryStore store;
    LocalSub::save(store, {LocalSub{"l", "Local", QStringLiteral("links:") + localLinks(), 1}});
    store.setString("guest", "true");
    AppModel model(AppModel::Options{&store, std::nullopt, {"tessaro"}, 1.0});
    Application application(model, {"tessaro"});
    ASSERT_TRUE(application.start());
    ASSERT_NE(application.window(), nullptr);
    EXPECT_TRUE(application.window()->isVisible());
    EXPECT_EQ(application.tray().statusText(), QStringLiteral("○ Не подключено"));

    EXPECT_EQ(secondStart(QStringLiteral("tessaro://connect/ignored?path=1")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.vpnState() == State::on; }, 30000))
        << model.vpnError().toStdString();
    EXPECT_EQ(application.tray().statusText(), QStringLiteral("● Подключено"));
    EXPECT_TRUE(tunnelRunning());
    EXPECT_FALSE(service.cores().empty());

    EXPECT_EQ(secondStart(QStringLiteral("tessaro://start")), 0);
    QTest::qWait(300);
    EXPECT_EQ(model.vpnState(), State::on) << "another host does nothing";

    EXPECT_EQ(secondStart(QStringLiteral("tessaro://disconnect")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.vpnState() == State::off; }, 15000));
    EXPECT_EQ(application.tray().statusText(), QStringLiteral("○ Не подключено"));
    EXPECT_FALSE(tunnelRunning());

    EXPECT_EQ(secondStart(QStringLiteral("tessaro://connect")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.vpnState() == State::on; }, 30000));
    ASSERT_FALSE(service.cores().empty());

    // Ctrl+Q asks to quit; quitting runs the termination the program's entry runs after its loop.
    QSignalSpy quit(&application.commands(), &AppCommands::quitRequested);
    QTest::keyClick(application.window(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(quit.size(), 1);
    model.terminate();
    EXPECT_FALSE(tunnelRunning());
    EXPECT_TRUE(harness::waitUntil([&] { return service.cores().empty(); }, std::chrono::seconds(10)));
}
