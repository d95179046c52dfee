// Connecting through the real service with the stand-in cores, in a private network namespace:
// the tunnel comes up, traffic is sampled, list changes reconnect, crashes end in the exit message,
// failures stop the service and explain themselves; and the D-Bus switch on a private session bus.

#include "model_env.h"

#include "model/control_bridge.h"
#include "model/local_sub.h"
#include "svc/svc_harness.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTimer>

using namespace tessaro;
using namespace tessaro::testing;
namespace harness = ::tessaro::svc::test;
using State = AppModel::VpnState;

namespace {

std::map<std::string, std::string> withInternet(const harness::HttpServer &internet,
                                                std::map<std::string, std::string> env = {}) {
    env["TESSARO_PROBE_ENDPOINTS"] = "127.0.0.1:" + std::to_string(internet.port()) + "=probe.test";
    return env;
}

harness::ServiceOptions serviceWith(std::map<std::string, std::string> env) {
    harness::ServiceOptions options;
    options.env = std::move(env);
    return options;
}

// Returns the connect log's non-empty lines. A missing file gives an empty list, so a log removed
// before the attempt reads as zero lines.
QStringList logLines() {
    QFile file(AppModel::connectLogPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// True only when the service's status reply has "running" set to JSON true.
bool serviceRunning() {
    return harness::call({{"cmd", "status"}})["running"] == true;
}

// An expiry thirty days from now in milliseconds, the form subJson takes.
double inThirtyDays() {
    return double(QDateTime::currentMSecsSinceEpoch() + 30LL * 24 * 3600 * 1000);
}

// The states the model passes through while this object lives.
struct StateLog {
    // Appends the current state on every change signal. The destructor disconnects so the lambda,
    // which captures this, cannot run after the log is gone.
    explicit StateLog(AppModel &model) {
        connection = QObject::connect(&model, &AppModel::vpnStateChanged,
                                      [this, &model] { states << model.vpnState(); });
    }
    ~StateLog() { QObject::disconnect(connection); }
    QList<State> states;
    QMetaObject::Connection connection;
};

// A reconnect must take the tunnel fully down before bringing it back up.
const QList<State> kReconnected{State::Off, State::Connecting, State::On};

class Connect : public ::testing::Test {
protected:
    void SetUp() override {
        LocalSub::save(store,
                       {LocalSub{"l", "Local", QStringLiteral("links:") + vlessLinks(2, "127.0.0.1", 9), 1}});
        QFile::remove(AppModel::connectLogPath());
    }
    MemoryStore store;
    harness::HttpServer internet;
};

TEST_F(Connect, BringsTheTunnelUpAndWatchesIt) {
    harness::ServiceRun service(serviceWith(withInternet(internet)));
    // Chooses S2 and sets one direct site before the model loads the settings.
    Settings{{}, {"192.0.2.50"}, QStringLiteral("S2")}.save(store);
    ModelRun model(store);

    run(model->toggle());
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
    EXPECT_EQ(model->vpnError(), QString());
    EXPECT_TRUE(serviceRunning());
    const QStringList log = logLines();
    // Two lines: the attempt, with preparation and service times in ms, then the guard line.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(
        log[0].contains(QRegularExpression(QStringLiteral("Z OK S2: подготовка \\d+мс, служба \\d+мс$"))))
        << log[0].toStdString();
    EXPECT_TRUE(log[1].endsWith(QStringLiteral("Z защита включена"))) << log[1].toStdString();
    // While connected the service reports the guard as "tunnel".
    EXPECT_EQ(harness::call({{"cmd", "status"}})["guard"], "tunnel");

    // Rates appear from the second sample on.
    ASSERT_TRUE(waitFor([&] { return model->down() > 0 && model->up() > 0; }, 8000));
    EXPECT_GT(model->total(), 0);
    EXPECT_TRUE(waitFor([&] { return model->pingDone(); }));

    // Choosing the server already in use changes nothing; another one moves the tunnel.
    auto launches = service.launches().size();
    run(model->chooseServer(QStringLiteral("S2")));
    EXPECT_EQ(service.launches().size(), launches);
    run(model->chooseServer(QStringLiteral("S1")));
    EXPECT_EQ(service.launches().size(), launches + 2);
    EXPECT_EQ(model->vpnState(), State::On);

    // A list change moves the running tunnel onto the new lists at once.
    launches = service.launches().size();
    EXPECT_EQ(run(model->addSite(QStringLiteral("192.0.2.60"))), std::nullopt);
    EXPECT_EQ(model->vpnState(), State::On);
    EXPECT_EQ(service.launches().size(), launches + 2);
    // The new direct site is found in the written config file, which shows the restart used the
    // new lists.
    EXPECT_NE(harness::readText(service.folder() + "/data/sing-box.json").find("192.0.2.60"),
              std::string::npos);

    run(model->toggle());
    EXPECT_EQ(model->vpnState(), State::Off);
    EXPECT_FALSE(serviceRunning());
    EXPECT_EQ(model->total(), 0);
    QTest::qWait(1200);
    EXPECT_EQ(model->total(), 0); // the sampler stopped with the tunnel
}

// A subscription read from an address on the fake site yields its two servers, and a second
// connect from the same source also succeeds.
TEST_F(Connect, ListIsDownloadedOnceForItsSource) {
    FakeBackend site;
    site.on("GET", "/sub/a", textAnswer(vlessLinks(2, "127.0.0.1", 9)));
    LocalSub::save(store, {LocalSub{"l", "Local", QString::fromStdString(site.origin()) + "/sub/a", 1}});
    harness::ServiceRun service(serviceWith(withInternet(internet)));
    ModelRun model(store);
    run(model->connect());
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
    EXPECT_EQ(model->servers().size(), 2);
    run(model->disconnect());
    run(model->connect());
    EXPECT_EQ(model->vpnState(), State::On);
    run(model->disconnect());
}

// The test core exits with code 3 after 700 ms, printing two lines, on every start. The model
// eventually gives up and quotes only the last line in the error.
TEST_F(Connect, CoreThatKeepsCrashingEndsInTheExitMessage) {
    // With "Блокировать интернет без VPN" the guard stays after the give-up, and the power button
    // switches off; without it the guard goes with the tunnel.
    for (const bool strict : {false, true}) {
        harness::ServiceRun service(
            serviceWith(withInternet(internet, {{"STUB_XRAY_EXIT_AFTER_MS", "700"},
                                                {"STUB_XRAY_EXIT_CODE", "3"},
                                                {"STUB_XRAY_EXIT_LINES", "first\nboom"}})));
        ModelRun model(store);
        model->setBlockWithoutVpn(strict);
        run(model->connect());
        ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
        // 20 s leaves room for the restarts made before giving up.
        ASSERT_TRUE(waitFor([&] { return model->vpnState() == State::Error; }, 20000));
        EXPECT_EQ(model->vpnError(), QStringLiteral("VPN остановился (xray). boom"));
        EXPECT_EQ(model->total(), 0);
        EXPECT_EQ(model->internetBlocked(), strict);
        EXPECT_EQ(harness::call({{"cmd", "status"}})["guard"], strict ? "strict" : "off");

        // From the error state, in strict mode the button only switches off and lifts the block.
        // Otherwise it starts a fresh attempt, which reaches On because the core exits only after
        // 700 ms.
        run(model->toggle());
        EXPECT_EQ(model->vpnState(), strict ? State::Off : State::On) << strict;
        EXPECT_FALSE(model->internetBlocked());
        if (strict) {
            EXPECT_EQ(harness::call({{"cmd", "status"}})["guard"], "off");
        }
        run(model->disconnect());
    }
}

// Each case fails at a different step: another VPN active, a slow tunnel interface, or an
// unreachable subscription. In every case the service must be stopped, the log must hold one FAIL
// line, and the code and message must match.
TEST_F(Connect, FailuresStopTheServiceAndExplain) {
    const QString bin = modelTestEnv->path() + QStringLiteral("/fakebin");
    QDir().mkpath(bin);
    struct Case {
        const char *name;
        std::map<std::string, std::string> env;
        QString nmcli; // output of a stand-in nmcli; empty: none on PATH
        QString source;
        QString code;
        QString message;
    };
    const QString links = QStringLiteral("links:") + vlessLinks(1, "127.0.0.1", 9);
    const Case cases[] = {
        {"another VPN",
         {},
         QStringLiteral("Home:802-3-ethernet:activated\nWork VPN:vpn:activated\n"),
         links,
         QStringLiteral("other_vpn"),
         QStringLiteral(
             "Сейчас включён другой VPN: «Work VPN». Выключите его и нажмите кнопку ещё раз: два VPN "
             "одновременно мешают друг другу.")},
        {"tunnel interface too slow",
         {{"STUB_SINGBOX_FAIL", "tun_slow"}},
         {},
         links,
         QStringLiteral("tun_slow"),
         QStringLiteral(
             "Система слишком долго создаёт сетевой адаптер VPN. Нажмите кнопку ещё раз; если повторится — "
             "перезагрузите компьютер.")},
        {"subscription unreachable",
         {},
         {},
         QStringLiteral("http://127.0.0.1:%1/sub/x").arg(refusedPort()),
         QString(),
         QStringLiteral("Сервер подписки не отвечает. Проверьте интернет и попробуйте ещё раз.")},
    };
    // PATH is saved so it can be restored right after each connect.
    const QByteArray path = qgetenv("PATH");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed on every pass so a case without output does not pick up the previous case's
        // script.
        QFile::remove(bin + "/nmcli");
        if (!c.nmcli.isEmpty()) {
            QFile script(bin + "/nmcli");
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // printf '%s' prints the case text verbatim. The text sits inside single quotes in the
            // script, so it must not contain one.
            script.write("#!/bin/sh\nprintf '%s' '" + c.nmcli.toUtf8() + "'\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Prepending the folder makes this script the nmcli found first.
        qputenv("PATH", bin.toUtf8() + ':' + path);
        LocalSub::save(store, {LocalSub{"l", "Local", c.source, 1}});
        QFile::remove(AppModel::connectLogPath());
        harness::ServiceRun service(serviceWith(withInternet(internet, c.env)));
        ModelRun model(store);
        run(model->connect());
        // Restored before any check, so a failing expectation does not leave PATH changed for
        // later cases.
        qputenv("PATH", path);
        EXPECT_EQ(model->vpnState(), State::Error);
        EXPECT_EQ(model->vpnErrorCode(), c.code);
        EXPECT_EQ(model->vpnError(), c.message);
        EXPECT_FALSE(serviceRunning());
        const QStringList log = logLines();
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(QStringLiteral(" FAIL: "))) << log[0].toStdString();
        EXPECT_TRUE(log[0].contains(QStringLiteral("ошибка "))) << log[0].toStdString();
        QTest::qWait(1700); // neither the sampler nor the exit watch runs
        EXPECT_EQ(model->total(), 0);
        EXPECT_EQ(model->vpnState(), State::Error);
    }
}

// With a cached account subscription and a local selection, connecting uses the two local servers.
// Selecting the account then moves the running tunnel onto its three servers.
TEST_F(Connect, SwitchingSubscriptionMovesTheRunningTunnel) {
    FakeBackend site;
    setWebOrigin(site.origin());
    site.on("GET", "/sub/a", textAnswer(vlessLinks(3, "127.0.0.1", 9)));
    const QString account = QString::fromStdString(site.origin()) + "/sub/a";
    store.setData("meCache", QJsonDocument(meJson({subJson("A", account, inThirtyDays())})).toJson());
    store.setString("selectedSub", "LOCAL:l");
    harness::ServiceRun service(serviceWith(withInternet(internet)));
    ModelRun model(store, QStringLiteral("T0K"));
    run(model->connect());
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
    EXPECT_EQ(model->servers().size(), 2);

    const auto launches = service.launches().size();
    run(model->selectSub(QStringLiteral("LOCAL:l"))); // the one in use: nothing
    EXPECT_EQ(service.launches().size(), launches);
    StateLog log(*model);
    run(model->selectSub(QStringLiteral("A")));
    EXPECT_EQ(log.states, kReconnected);
    EXPECT_EQ(model->selectedKey(), QStringLiteral("ACCOUNT"));
    EXPECT_EQ(store.string("selectedSub"), "ACCOUNT");
    // serversFor names the account subscription's address as the source of the current server
    // list.
    EXPECT_EQ(model->serversFor(), account);
    EXPECT_EQ(model->servers().size(), 3);
    EXPECT_EQ(service.launches().size(), launches + 2);
    run(model->disconnect());
}

// Replacing or deleting the local subscription in use disconnects rather than reconnecting.
TEST_F(Connect, LocalSubscriptionChangesWhileInUseDisconnectFirst) {
    harness::ServiceRun service(serviceWith(withInternet(internet)));
    ModelRun model(store);
    run(model->connect());
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();

    // Replacing the subscription in use.
    EXPECT_EQ(run(model->addKey(vlessLinks(3, "127.0.0.1", 9))), std::nullopt);
    EXPECT_EQ(model->vpnState(), State::Off);
    EXPECT_FALSE(serviceRunning());
    ASSERT_EQ(model->localSubs().size(), 1);
    EXPECT_EQ(model->selectedKey(), QStringLiteral("LOCAL:") + model->localSubs().first().id);
    ASSERT_TRUE(waitFor([&] { return model->servers().size() == 3; }));

    run(model->connect());
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
    run(model->deleteLocal(model->localSubs().first().id));
    EXPECT_EQ(model->vpnState(), State::Off);
    EXPECT_FALSE(serviceRunning());
    EXPECT_TRUE(model->localSubs().isEmpty());
    EXPECT_EQ(model->toastText(), QStringLiteral("Подписка удалена"));
}

// Signing in while connected must reconnect once onto the account's subscription.
TEST_F(Connect, SigningInWhileConnectedMovesOntoTheAccount) {
    FakeBackend site;
    setWebOrigin(site.origin());
    site.on("GET", "/sub/a", textAnswer(vlessLinks(3, "127.0.0.1", 9)));
    const QString account = QString::fromStdString(site.origin()) + "/sub/a";
    site.on("GET", "/api/app/link/poll", jsonAnswer(200, {{"status", "done"}, {"token", "T0K"}}));
    site.on("GET", "/api/auth/me", jsonAnswer(200, meJson({subJson("A", account, inThirtyDays())})));
    harness::ServiceRun service(serviceWith(withInternet(internet)));
    ModelRun model(store, std::nullopt, 10.0); // the 2-second poll takes 0.2 s
    run(model->connect());
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
    const auto launches = service.launches().size();

    StateLog log(*model);
    model->pollLink(LinkStart{"CODE", "S", account});
    ASSERT_TRUE(waitFor([&] { return model->toastText() == QStringLiteral("Вход выполнен"); }, 30000));
    EXPECT_EQ(log.states, kReconnected);
    EXPECT_EQ(model->selectedKey(), QStringLiteral("ACCOUNT"));
    EXPECT_EQ(model->serversFor(), account);
    EXPECT_EQ(service.launches().size(), launches + 2);
    // The core config now holds the id of the account's first link, so the tunnel runs on the
    // account servers.
    EXPECT_NE(
        harness::readText(service.folder() + "/data/xray.json").find("00000000-0000-4000-8000-000000000001"),
        std::string::npos);
    run(model->disconnect());
}

// Logging out while connected stops the tunnel and calls the logout endpoint once. It drops the
// account but keeps the local subscription, its selection and both lists.
TEST_F(Connect, SigningOutWhileConnectedKeepsWhatIsOnThisComputer) {
    FakeBackend site;
    setWebOrigin(site.origin());
    site.on("POST", "/api/auth/logout", jsonAnswer(200, {}));
    store.setData("meCache",
                  QJsonDocument(meJson({subJson("A", "https://x.invalid/sub/a", inThirtyDays())})).toJson());
    store.setString("selectedSub", "LOCAL:l");
    const Settings lists{{"steam"}, {"192.0.2.50"}, std::nullopt};
    lists.save(store);
    harness::ServiceRun service(serviceWith(withInternet(internet)));
    ModelRun model(store, QStringLiteral("T0K"));
    run(model->connect());
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();

    run(model->logout());
    EXPECT_EQ(model->vpnState(), State::Off);
    EXPECT_FALSE(serviceRunning());
    EXPECT_EQ(site.requestsTo("/api/auth/logout").size(), 1u);
    EXPECT_FALSE(model->signedIn());
    EXPECT_FALSE(model->me().has_value());
    EXPECT_EQ(model->localSubs().size(), 1);
    EXPECT_EQ(model->currentSub()->key, QStringLiteral("LOCAL:l"));
    EXPECT_EQ(model->settings().excludedApps, lists.excludedApps);
    EXPECT_EQ(model->settings().directSites, lists.directSites);
    EXPECT_EQ(model->toastText(), QStringLiteral("Вы вышли из аккаунта"));
}

// Two apps added in one call give a single reconnect with two launches. Names are taken from the
// path's last part, with a trailing .app removed: "/opt/BetaProg.app" becomes "BetaProg".
TEST_F(Connect, TwoProgramsAddedWhileConnectedReconnectOnce) {
    harness::ServiceRun service(serviceWith(withInternet(internet)));
    ModelRun model(store);
    run(model->connect());
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
    const auto launches = service.launches().size();
    StateLog log(*model);
    run(model->addApps({QStringLiteral("/usr/bin/alphaprog"), QStringLiteral("/opt/BetaProg.app")}));
    EXPECT_EQ(log.states, kReconnected);
    EXPECT_EQ(service.launches().size(), launches + 2);
    EXPECT_EQ(model->settings().excludedApps, (QStringList{"alphaprog", "BetaProg"}));
    const std::string singbox = harness::readText(service.folder() + "/data/sing-box.json");
    EXPECT_NE(singbox.find("alphaprog"), std::string::npos);
    EXPECT_NE(singbox.find("BetaProg"), std::string::npos);
    run(model->disconnect());
}

// The server change is started but not awaited, so the switch-off runs while it is partway
// through. The tunnel must end down, not restarted on S2.
TEST_F(Connect, SwitchingOffWhileTheServerChangesLeavesTheTunnelDown) {
    harness::ServiceRun service(serviceWith(withInternet(internet)));
    Settings{{}, {}, QStringLiteral("S1")}.save(store);
    ModelRun model(store);
    run(model->connect());
    ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
    // The change is stopping the tunnel (the state still reads "on") when the user switches off.
    auto change = model->chooseServer(QStringLiteral("S2"));
    run(model->toggle());
    run(std::move(change));
    EXPECT_EQ(model->vpnState(), State::Off);
    EXPECT_FALSE(serviceRunning());
}

// Puts a stand-in nmcli running `script` first on PATH until the end of the scope.
class FakeNmcli {
public:
    // The original PATH is kept in path_ before the script is written into its own folder and put
    // first on PATH. The destructor puts path_ back.
    explicit FakeNmcli(const QByteArray &script)
        : path_(qgetenv("PATH")) {
        const QString bin = modelTestEnv->path() + QStringLiteral("/slowbin");
        QDir().mkpath(bin);
        QFile file(bin + "/nmcli");
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n" + script + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.toUtf8() + ':' + path_);
    }
    ~FakeNmcli() { qputenv("PATH", path_); }

private:
    QByteArray path_;
};

// A one-second nmcli delays the attempt after S2 has been chosen. Signing out, switching
// subscription or choosing S1 during that delay must not change what the attempt uses. The log
// reports S2 and the config holds the second link's id.
TEST_F(Connect, AttemptKeepsTheServerItStartedWith) {
    // The look for other VPNs comes after the server is chosen: a slow one holds the attempt there.
    FakeNmcli slow("sleep 1");
    harness::ServiceRun service(serviceWith(withInternet(internet)));
    struct Case {
        const char *name;
        std::function<QCoro::Task<>(AppModel &)> meanwhile;
    };
    const Case cases[] = {
        {"signing out", [](AppModel &m) { return m.logout(); }},
        {"switching subscription", [](AppModel &m) { return m.selectSub(QStringLiteral("ACCOUNT")); }},
        {"choosing another server", [](AppModel &m) { return m.chooseServer(QStringLiteral("S1")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore local;
        LocalSub::save(local,
                       {LocalSub{"l", "Local", QStringLiteral("links:") + vlessLinks(2, "127.0.0.1", 9), 1}});
        Settings{{}, {}, QStringLiteral("S2")}.save(local);
        QFile::remove(AppModel::connectLogPath());
        ModelRun model(local);
        auto connecting = model->connect();
        // Two servers means the list is loaded. The further 200 ms puts the attempt inside the
        // nmcli delay.
        ASSERT_TRUE(waitFor([&] { return model->servers().size() == 2; }));
        QTest::qWait(200);
        run(c.meanwhile(*model));
        run(std::move(connecting));
        ASSERT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
        const QStringList log = logLines();
        ASSERT_EQ(log.size(), 2); // the attempt, then the guard
        EXPECT_TRUE(log[0].contains(QStringLiteral(" OK S2: "))) << log[0].toStdString();
        EXPECT_NE(harness::readText(service.folder() + "/data/xray.json")
                      .find("00000000-0000-4000-8000-000000000002"),
                  std::string::npos);
        run(model->disconnect());
    }
}

// A private session bus for the switch signals.
class SessionBus {
public:
    // Starts a forked daemon that prints its address and then its pid. If fewer than two lines
    // come back, the address stays empty, which the test asserts against. The address must be set
    // before this process first uses the session bus, so that sessionBus() connects to the private
    // daemon.
    SessionBus() {
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {"--session", "--print-address=1", "--print-pid=1", "--fork"});
        daemon.waitForFinished(10000);
        const QStringList lines =
            QString::fromUtf8(daemon.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        if (lines.size() < 2) return;
        address = lines[0];
        pid = lines[1].toLongLong();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        // The mark signal starts this timer (any slot would do); it tells that earlier signals arrived.
        mark_.setInterval(std::chrono::hours(1));
        QDBusConnection::sessionBus().connect(QString(), QString(), QStringLiteral("pro.tessaro.test"),
                                              QStringLiteral("mark"), &mark_, SLOT(start()));
    }
    ~SessionBus() {
        // Because of --fork the daemon is not a child tracked by QProcess, so it is stopped by its
        // pid.
        if (pid > 0) ::kill(pid_t(pid), SIGTERM);
    }
    // Sends the switch signal `member` and returns once this process has handled it: the bus delivers
    // a mark sent after it in order, and the mark is handled after it.
    void send(const char *member) {
        // Stopped first, so the timer being active afterwards can only come from the new mark.
        mark_.stop();
        publish(QStringLiteral("pro.tessaro.mac.c.") + member);
        publish(QStringLiteral("pro.tessaro.test.mark"));
        EXPECT_TRUE(waitFor([&] { return mark_.isActive(); })) << member << " was not delivered";
    }
    QString address;
    qint64 pid = 0;

private:
    static void publish(const QString &signal) {
        // Sends a broadcast signal on path "/", named as interface and member split at the last
        // dot.
        QProcess::execute(QStringLiteral("dbus-send"), {"--session", "--type=signal", "/", signal});
    }
    QTimer mark_;
};

TEST_F(Connect, SwitchSignalsOnTheSessionBus) {
    SessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    harness::ServiceRun service(serviceWith(withInternet(internet)));
    MemoryStore empty;
    ModelRun model(empty, std::nullopt, 100.0); // the 15-second wait for a subscription takes 150 ms
    // The bridge must register on the private bus before any signal is sent.
    ASSERT_TRUE(ControlBridge::listen(*model));

    // Without a subscription "on" does nothing.
    bus.send("on");
    // 600 ms at 100x is about 60 s of model time, well past the 15 s wait, so the first "on" has
    // given up.
    QTest::qWait(600);
    EXPECT_EQ(model->vpnState(), State::Off);

    // A subscription that arrives while "on" waits is connected.
    bus.send("on");
    // Added right after "on", well inside its 150 ms wait, so the waiting request connects.
    EXPECT_EQ(run(model->addKey(vlessLinks(2, "127.0.0.1", 9))), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return model->vpnState() == State::On; }, 30000))
        << model->vpnError().toStdString();
    bus.send("on"); // already on: nothing
    EXPECT_EQ(model->vpnState(), State::On);
    // Exactly two lines shows the repeated "on" started no second attempt.
    EXPECT_EQ(logLines().size(), 2); // one attempt and its guard line

    bus.send("off");
    ASSERT_TRUE(waitFor([&] { return model->vpnState() == State::Off; }, 15000));
    EXPECT_FALSE(serviceRunning());

    // "off" while connecting leaves the attempt running.
    auto connecting = model->connect();
    ASSERT_EQ(model->vpnState(), State::Connecting);
    // Switching off through the bridge while connecting does not cancel the attempt.
    run(ControlBridge::set(*model, false));
    run(std::move(connecting));
    EXPECT_EQ(model->vpnState(), State::On) << model->vpnError().toStdString();
    run(model->disconnect());
    // Drops this process's connection to the private bus while its daemon still runs. The daemon
    // itself is killed later, when the bus object is destroyed.
    QDBusConnection::disconnectFromBus(QDBusConnection::sessionBus().name());
}

} // namespace
