// The model on its own and against the fake website: restored state and what it persists, toasts,
// the Telegram and autostart switches, demonstration mode, the derived subscriptions, adding a
// subscription, the split-tunnel lists, error texts, the connection log and the toggle counter.

#include "model_env.h"

#include "core/subscription.h"
#include "fixtures/held_resolver.h"
#include "helper/helper.h"
#include "model/enum_names.h"
#include "model/local_sub.h"
#include "platform/paths.h"
#include "telegram/autostart.h"
#include "telegram/tg_proxy.h"

#include <QDirIterator>
#include <QFile>
#include <QMetaEnum>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThreadPool>

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// Milliseconds in a day: 24 × 3600 × 1000 = 86,400,000. DerivedValues adds and subtracts it from
// epoch milliseconds to place expiries a day back, a day ahead and nine days ahead, so the type
// matches qint64 time values.
constexpr qint64 kDay = 24LL * 3600 * 1000;
// Store key under which the model keeps its cached account document. Tests fill it with meBytes
// output so a model starts as if it had fetched the account on an earlier run.
const QString kMeCache = QStringLiteral("meCache");

// Expiry times are built from the current wall clock, not fixed dates, so "past", "soon" and
// "later" keep their meaning whenever the suite runs.
qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// If the file is missing, open fails and readAll yields an empty array. The recording-program
// checks rely on that: no file means nothing was called, and the failure messages print as empty.
QByteArray readAll(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Turns a list of subscription objects into the compact bytes of the account document through
// meJson. This is the exact form a test writes under kMeCache to seed a restored account.
QByteArray meBytes(QJsonArray subs) {
    return QJsonDocument(meJson(subs)).toJson(QJsonDocument::Compact);
}

// Each case pairs what is stored (a token, the guest string, a cached account) with what the model
// must show at start. For example, "token with corrupt cache" skips onboarding because of the
// token, yet restores no account and no real subscriptions, because the cache does not parse.
TEST(State, StartsFromStoredValues) {
    // The first four fields are the inputs. onboarding and me are the expected results.
    struct Case {
        const char *name;
        bool token;
        const char *guest;
        QByteArray meCache;
        bool onboarding;
        bool me;
    };
    // One account subscription named "A" with no expiry, so a restored account yields exactly one
    // real subscription, as checked below.
    const QByteArray validMe = meBytes({subJson("A", "https://example.com/s", std::nullopt)});
    const Case cases[] = {
        {"nothing stored", false, "", {}, true, false},
        {"guest", false, "true", {}, false, false},
        {"token with cache", true, "", validMe, false, true},
        {"token with corrupt cache", true, "", "{not json", false, false},
        {"cache without token", false, "false", validMe, true, false},
    };
    // Each case gets a fresh MemoryStore, so no stored value carries over into the next case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore store;
        // The guest string is written even when it is empty. In "nothing stored" it is an empty
        // string, not the missing-key state.
        store.setString(QStringLiteral("guest"), QString::fromLatin1(c.guest));
        // An empty cache is left out entirely, so those cases have no meCache key at all rather
        // than an empty value.
        if (!c.meCache.isEmpty()) store.setData(kMeCache, c.meCache);
        // The token reaches the model through ModelRun's second argument. With nullopt, the model
        // starts signed out.
        ModelRun model(store, c.token ? std::optional(QStringLiteral("T")) : std::nullopt);
        EXPECT_EQ(model->onboarding(), c.onboarding);
        EXPECT_EQ(model->me().has_value(), c.me);
        // Real subscriptions come only from a restored account. That gives one with the valid
        // cache and token, and none in every other row.
        EXPECT_EQ(model->realSubs().size(), c.me ? 1 : 0);
    }

    // The second half restores the local subscriptions, the selection and the display choices from
    // their stored strings.
    MemoryStore store;
    // The saved list must come back unchanged from localSubs, which is compared by value at the
    // next check.
    LocalSub::save(store, {LocalSub{"l1", "Mine", "links:x", 5}});
    // The selection key is "LOCAL:" followed by the local subscription's id, so it points at the
    // entry saved just above.
    store.setString("selectedSub", "LOCAL:l1");
    // Theme and view are stored as lowercase names; enumFromName turns them back into the enum
    // values checked below.
    store.setString("theme", "light");
    store.setString("view", "mini");
    store.setString("lowPower", "true");
    ModelRun model(store);
    EXPECT_EQ(model->localSubs(), (QList<LocalSub>{{"l1", "Mine", "links:x", 5}}));
    EXPECT_EQ(model->selectedKey(), QStringLiteral("LOCAL:l1"));
    EXPECT_EQ(model->theme(), AppModel::ThemeChoice::Light);
    EXPECT_EQ(model->view(), AppModel::WinView::Mini);
    EXPECT_TRUE(model->lowPower());
    // The tunnel state is not restored from the store; a fresh model starts Off.
    EXPECT_EQ(model->vpnState(), AppModel::VpnState::Off);

    store.setData("localSubs", R"([{"id":"x","name":"n","source":"s"}])"); // "added" missing
    // The one-element array loads as an empty list: an entry lacking a field is dropped rather
    // than filled with a default.
    EXPECT_TRUE(LocalSub::load(store).isEmpty());
}

// Every key of the enums kept outside the program has its lowercase name, both ways; a key added to an
// enum without one would store "" and be unreachable as a scene ("modal-<name>").
template <class E> void expectLowercaseNames() {
    // QMetaEnum lists the keys declared for E, so every key added later is covered without editing
    // the test.
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    SCOPED_TRACE(meta.name());
    for (int i = 0; i < meta.keyCount(); ++i) {
        QString name = QString::fromLatin1(meta.key(i));
        // Only the first character is lowered. A key like "AskAccount" is expected to be named
        // "askAccount".
        name[0] = name[0].toLower();
        // Checks the mapping both ways: value to name here, and name back to value on the next
        // line.
        EXPECT_EQ(enumName(E(meta.value(i))), name);
        EXPECT_EQ(enumFromName<E>(name), E(meta.value(i))) << name.toStdString();
    }
    // The raw first key still carries its capital initial, and it must not parse. Name lookup is
    // therefore exact-case and accepts only the lowercase form.
    EXPECT_FALSE(enumFromName<E>(QString::fromLatin1(meta.key(0)))) << "the C++ key is not a name";
}

// These five enums have names that leave the program: they are stored in the store or used in
// demonstration scene names.
TEST(State, EnumNamesKeptOutsideTheProgram) {
    expectLowercaseNames<AppModel::VpnState>();
    expectLowercaseNames<AppModel::Tab>();
    expectLowercaseNames<AppModel::WinView>();
    expectLowercaseNames<AppModel::ThemeChoice>();
    expectLowercaseNames<AppModel::Modal>();
}

// The same setter calls run once normally and once in demonstration mode. In demonstration mode
// none of them may reach the store.
TEST(State, SettersPersistExceptInDemonstration) {
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "normal");
        MemoryStore store;
        // The third argument sets the model clock's speed. The fourth is the command line: "--demo
        // subs" starts a demonstration at the subscriptions scene.
        ModelRun model(store, std::nullopt, 1.0,
                       demo ? QStringList{"tessaro", "--demo", "subs"} : QStringList{"tessaro"});
        // bootstrap runs before the setters, so in demonstration mode the scene is loaded when the
        // store and servers are checked.
        model->bootstrap();
        model->setView(AppModel::WinView::Mini);
        model->setTheme(AppModel::ThemeChoice::Light);
        model->setLowPower(true);
        model->setSelectedKey(QStringLiteral("ACCOUNT"));
        model->setGuest(true);
        // In demonstration mode the guest key is never written, so store.string returns an empty
        // QString.
        EXPECT_EQ(store.string("guest"), demo ? QString() : QStringLiteral("true"));
        EXPECT_EQ(store.values.contains("view"), !demo);
        EXPECT_EQ(store.values.contains("theme"), !demo);
        EXPECT_EQ(store.values.contains("lowPower"), !demo);
        if (!demo) { // the stored spelling stays lowercase whatever the enums' keys
            EXPECT_EQ(store.string("view"), "mini");
            EXPECT_EQ(store.string("theme"), "light");
        }
        EXPECT_EQ(store.values.contains("selectedSub"), !demo);
        // Clearing the selection removes the key instead of storing an empty value. This holds in
        // both modes.
        model->setSelectedKey(std::nullopt);
        EXPECT_FALSE(store.values.contains("selectedSub"));
        // The demonstration scene opens on the subscriptions tab with sample servers and a current
        // subscription.
        if (demo) {
            EXPECT_EQ(model->tab(), AppModel::Tab::Subs);
            EXPECT_FALSE(model->servers().isEmpty());
            EXPECT_TRUE(model->currentSub().has_value());
            for (const auto &s : model->servers())
                for (const auto &e : s->endpoints())
                    EXPECT_TRUE(e.host.startsWith("192.0.2.") || e.host.startsWith("198.51.100.") ||
                                e.host.startsWith("203.0.113."))
                        << e.host.toStdString();
        }
    }
}

// The "lighton" scene brings both a light theme and a running VPN, and the toggles only change
// what is shown.
TEST(State, DemoScenesAndDisplayedConnection) {
    MemoryStore store;
    // At 100× clock speed, any delay the model waits through passes quickly.
    ModelRun model(store, std::nullopt, 100.0, {"tessaro", "--demo", "lighton"});
    model->bootstrap();
    EXPECT_EQ(model->theme(), AppModel::ThemeChoice::Light);
    EXPECT_EQ(model->vpnState(), AppModel::VpnState::On);
    // Disconnect and connect flip the state with no service behind them, and shownState follows
    // vpnState while a subscription exists.
    run(model->disconnect());
    EXPECT_EQ(model->vpnState(), AppModel::VpnState::Off);
    run(model->connect());
    EXPECT_EQ(model->vpnState(), AppModel::VpnState::On);
    EXPECT_EQ(model->shownState(), AppModel::VpnState::On);
    // Lists change on screen only; nothing is stored.
    run(model->addSite(QStringLiteral("example.com")));
    EXPECT_EQ(model->settings().directSites, QStringList{"example.com"});
    // The split-tunnel list changes in settings, but the store stays empty, so nothing would
    // survive a restart.
    EXPECT_TRUE(store.values.isEmpty());
}

// Without a subscription the window shows the VPN as off, whatever the tunnel's last state.
TEST(State, ShownStateIsOffWithoutASubscription) {
    // The "error" scene starts with the tunnel in Error and the account's subscription present.
    MemoryStore store;
    ModelRun model(store, std::nullopt, 100.0, {"tessaro", "--demo", "error"});
    model->bootstrap();
    EXPECT_EQ(model->shownState(), AppModel::VpnState::Error);
    // After logout, vpnState still reports Error, but with no subscription left shownState falls
    // back to Off.
    run(model->logout()); // the account's subscription goes with it; the error stays
    EXPECT_EQ(model->vpnState(), AppModel::VpnState::Error);
    EXPECT_EQ(model->shownState(), AppModel::VpnState::Off);
}

// Buying needs an account; a demonstration run says it stays offline instead of opening the site.
TEST(State, BuyingAsksAGuestToSignIn) {
    // A guest has no token, so buying opens the AskAccount modal instead of a purchase.
    MemoryStore store;
    ModelRun guest(store);
    run(guest->buy(QStringLiteral("month")));
    ASSERT_TRUE(guest->modal().has_value());
    EXPECT_EQ(guest->modal()->kind, AppModel::Modal::AskAccount);

    // This model shares the guest's store but runs a demonstration. Buying there opens no modal
    // and only shows a toast.
    ModelRun demo(store, std::nullopt, 100.0, {"tessaro", "--demo", "subs"});
    demo->bootstrap();
    run(demo->buy(QStringLiteral("month")));
    EXPECT_FALSE(demo->modal().has_value());
    EXPECT_FALSE(demo->toastText().isEmpty());
}

// The views' server list: a row per server with its latency and the chosen mark, following the model.
TEST(Servers, ListModelFollowsTheModel) {
    // The "vpn" scene supplies at least two servers, which the chosen-mark switch below needs.
    MemoryStore store;
    ModelRun model(store, std::nullopt, 100.0, {"tessaro", "--demo", "vpn"});
    model->bootstrap();
    ServerListModel &list = *model->serverList();
    ASSERT_EQ(list.rowCount(), model->servers().size());
    ASSERT_GE(list.rowCount(), 2);
    // Reads one role of one row through the model's data(), the same path a view uses.
    const auto at = [&](int row, ServerListModel::Role role) { return list.data(list.index(row), role); };
    QStringList chosen;
    for (int row = 0; row < list.rowCount(); ++row) {
        const ServerConfig &server = *model->servers()[row];
        EXPECT_EQ(at(row, ServerListModel::NameRole).toString(), server.name);
        EXPECT_EQ(at(row, ServerListModel::CountryRole).toString(), server.country.value_or(QString()));
        // The ping role carries exactly what pings() holds for the server's name. That includes
        // the default value when no ping is known.
        EXPECT_EQ(at(row, ServerListModel::PingRole), QVariant(model->pings().value(server.name)));
        if (at(row, ServerListModel::ChosenRole).toBool()) chosen << server.name;
    }
    // Across all rows exactly one is marked chosen, and it is the model's chosen server.
    EXPECT_EQ(chosen, QStringList{model->chosenServerName()});
    EXPECT_EQ(list.chosenName(), model->chosenServerName());

    // Counts dataChanged emissions so the check can confirm that a new choice updates only the
    // chosen mark.
    QSignalSpy rows(&list, &QAbstractItemModel::dataChanged);
    const QString other = model->servers()[1]->name;
    run(model->chooseServer(other));
    ASSERT_FALSE(rows.isEmpty());
    // Argument 2 of dataChanged is the roles list. Only ChosenRole is announced, so views do not
    // redraw names or pings.
    EXPECT_EQ(rows.last().at(2).value<QList<int>>(), QList<int>{ServerListModel::ChosenRole});
    // After choosing the second server, row 1 carries the mark and row 0 has lost it. The list's
    // chosen name and country follow.
    EXPECT_TRUE(at(1, ServerListModel::ChosenRole).toBool());
    EXPECT_FALSE(at(0, ServerListModel::ChosenRole).toBool());
    EXPECT_EQ(list.chosenName(), other);
    EXPECT_EQ(list.chosenCountry(), model->servers()[1]->country.value_or(QString()));
}

// Every file below the user's folders, with its content.
QMap<QString, QByteArray> userFiles() {
    // Walks the three user XDG roots recursively, including hidden and system files, into a map
    // from path to content. A created, deleted or changed file makes two snapshots differ.
    QMap<QString, QByteArray> files;
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        const QString root = qEnvironmentVariable(variable);
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            files.insert(file.fileName(), file.readAll());
        }
    }
    return files;
}

// Stand-ins for every program the model may run (password dialog, browser, process tools); each
// records its call in `calls` when it runs.
struct RecordingPrograms {
    RecordingPrograms()
        : path(qgetenv("PATH")) {
        const QString bin = modelTestEnv->path() + QStringLiteral("/recording-bin");
        calls = modelTestEnv->path() + QStringLiteral("/program-calls");
        QDir().mkpath(bin);
        for (const char *name : {"pkexec", "xdg-open", "gio", "pkill", "systemctl", "nmcli"}) {
            QFile script(bin + '/' + QLatin1String(name));
            script.open(QIODevice::WriteOnly);
            script.write("#!/bin/sh\necho \"$0 $*\" >> '" + calls.toUtf8() + "'\nexit 1\n");
            script.close();
            // Owner-execute permission lets the shell run the script found on PATH.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", bin.toUtf8() + ':' + path);
    }
    // Restores the saved PATH, so later tests see the real programs again.
    ~RecordingPrograms() { qputenv("PATH", path); }
    QByteArray path;
    QString calls;
};

TEST(State, DemonstrationTouchesNoFileNetworkOrSystem) {
    // The sample servers' documentation ranges lead to this namespace's loopback, where listeners
    // count every connection attempt; the website is a fake that counts requests.
    QList<std::shared_ptr<QTcpServer>> listeners;
    int attempts = 0;
    // Marks the three documentation ranges as local addresses on loopback. Any connection to a
    // sample server then lands on the listeners below instead of leaving the namespace. Route
    // changes must succeed, or the attempt count would prove nothing.
    for (const char *range : {"192.0.2.0/24", "198.51.100.0/24", "203.0.113.0/24"})
        ASSERT_EQ(QProcess::execute(QStringLiteral("ip"), {"route", "add", "local", range, "dev", "lo"}), 0);
    // Listeners on ports 443 and 8443 of every IPv4 address. Each incoming connection increments
    // attempts.
    for (const quint16 port : {443, 8443}) {
        auto server = std::make_shared<QTcpServer>();
        ASSERT_TRUE(server->listen(QHostAddress::AnyIPv4, port));
        QObject::connect(server.get(), &QTcpServer::newConnection, [&] { ++attempts; });
        listeners << server;
    }
    FakeBackend site;
    setWebOrigin(site.origin());
    RecordingPrograms programs;
    // Snapshot of the user folders taken before any model runs. It is compared with a second
    // snapshot after all scenes.
    const auto before = userFiles();

    // Four scenes, each with a fresh empty store, so a write in any one of them shows up in its
    // own check.
    for (const char *scene : {"vpn", "bothsubs", "settings", "modal-uninstall"}) {
        SCOPED_TRACE(scene);
        MemoryStore store;
        // A stored token is not used by a demonstration run.
        ModelRun model(store, QStringLiteral("tok"), 1000.0,
                       {"tessaro", "--demo", QString::fromLatin1(scene)});
        model->bootstrap();
        const ServerList samples = model->servers();
        ASSERT_FALSE(samples.isEmpty());
        // Any quitRequested emitted by the actions below would be counted and must stay at zero.
        QSignalSpy quit(model.model.get(), &AppModel::quitRequested);

        // Nearly every user action is driven in turn: toggling, loading, pinging, switching
        // subscriptions, lists, helper, links, logout and setters. Each must stay within the
        // demonstration.
        run(model->toggle());
        run(model->toggle());
        model->loadServers(true);
        run(model->measurePing());
        run(model->selectSub(QStringLiteral("LOCAL:demo")));
        run(model->selectSub(QStringLiteral("ACCOUNT")));
        run(model->chooseServer(samples.last()->name));
        // Reloading, pinging and switching subscriptions all leave the server list equal to the
        // samples taken after bootstrap.
        EXPECT_EQ(model->servers(), samples) << "every list shown is the samples";
        for (const QString &text : {vlessLinks(1), QStringLiteral("https://example.com/sub/x")})
            EXPECT_EQ(run(model->addKey(text)), QString::fromUtf8(AppModel::kDemoOffline));
        run(model->deleteLocal(QStringLiteral("demo")));
        model->setTelegram(true);
        model->setTelegram(false);
        model->setAutostart(true);
        run(model->addApps({QStringLiteral("/usr/bin/steam")}));
        run(model->remove(QStringLiteral("steam")));
        run(model->addSite(QStringLiteral("example.org")));
        run(model->removeSite(QStringLiteral("example.org")));
        run(model->installHelper());
        run(model->uninstall());
        EXPECT_EQ(run(model->startLink(false, false)), QString::fromUtf8(AppModel::kDemoOffline));
        run(model->checkForUpdates());
        model->openLink(QStringLiteral("https://example.com"));
        model->watchPurchase();
        model->becameActive();
        run(model->logout());
        model->setGuest(true);
        model->setTheme(AppModel::ThemeChoice::Light);
        model->setView(AppModel::WinView::Mini);
        model->setLowPower(true);
        // Waits for the model's pending asynchronous tasks to reach zero, so late work cannot
        // write or connect after the checks.
        ASSERT_TRUE(waitFor([&] { return model->pendingTasks() == 0; }));

        EXPECT_EQ(quit.size(), 0);
        // On failure, the message lists which keys were written.
        EXPECT_TRUE(store.values.isEmpty()) << store.values.keys().join(' ').toStdString();
    }
    // Delivers queued events, such as a pending newConnection signal, before the attempts counter
    // is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(userFiles(), before);
    // The streamed path is evaluated only when the expectation fails, and at that point requests()
    // is non-empty, so front() has an element.
    EXPECT_TRUE(site.requests().empty()) << site.requests().front().path;
    EXPECT_EQ(attempts, 0);
    EXPECT_FALSE(QFile::exists(programs.calls)) << readAll(programs.calls).toStdString();
    // Removes the local routes added at the start. Their outcome is not checked.
    for (const char *range : {"192.0.2.0/24", "198.51.100.0/24", "203.0.113.0/24"})
        QProcess::execute(QStringLiteral("ip"), {"route", "del", "local", range, "dev", "lo"});
}

// The update server answers with this build's own version, so a manual check finds nothing newer.
// A refused port stands for no answer at all.
TEST(Updates, ManualCheckSaysWhatItFound) {
    FakeBackend site;
    site.on("GET", "/app/latest-linux.json",
            jsonAnswer(200, {{"version", kOwnVersion}, {"url", "https://x/a.zip"}, {"sha256", "ab"}}));
    const struct {
        const char *name;
        std::string origin;
        const char *toast;
    } cases[] = {
        {"the latest", site.origin(), kUpToDate},
        {"no answer", "http://127.0.0.1:" + std::to_string(refusedPort()), kUpdateCheckFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case points the model's web origin at its own server before a fresh model is built.
        setWebOrigin(c.origin);
        MemoryStore store;
        ModelRun model(store);
        run(model->checkForUpdates());
        EXPECT_EQ(model->toastText(), QString::fromUtf8(c.toast));
        // Neither case leaves progress text or a pending update behind; only the toast differs.
        EXPECT_EQ(model->updateProgress(), QString());
        EXPECT_FALSE(model->update());
    }
}

// Per the comment below, at 2.0 clock speed the toast's 2.6 s lifetime passes in 1.3 s of real
// time.
TEST(State, NewerToastGetsItsOwnTime) {
    MemoryStore store;
    ModelRun model(store, std::nullopt, 2.0); // 2.6 s pass in 1.3 s
    QSignalSpy changes(model.model.get(), &AppModel::toastTextChanged);
    model->toast(QStringLiteral("первый"));
    // The second toast arrives 0.5 s in. The first toast's timer would end at 1.3 s, the second's
    // at 1.8 s.
    QTest::qWait(500);
    model->toast(QStringLiteral("второй"));
    // At 1.4 s the first toast's time is over, yet the text is still the second one. The second
    // toast's timer governs, not the first's.
    QTest::qWait(900); // the first toast's time is over
    EXPECT_EQ(model->toastText(), QStringLiteral("второй"));
    EXPECT_TRUE(waitFor([&] { return !model->hasToast(); }, 5000));
    // Exactly three changes: the first text, the second text, and the clearing. The first timer's
    // expiry caused no clearing of its own.
    EXPECT_EQ(changes.size(), 3);
}

// sheetChanged records when the sheet's open state last changed.
TEST(State, SheetChangeTimeOnlyOnChange) {
    MemoryStore store;
    ModelRun model(store);
    model->setSheetOpen(true);
    const QDateTime first = model->sheetChanged();
    // The short wait makes a new timestamp distinguishable from the first. A repeated open must
    // still keep the first one.
    QTest::qWait(5);
    model->setSheetOpen(true);
    EXPECT_EQ(model->sheetChanged(), first);
    model->setSheetOpen(false);
    EXPECT_GT(model->sheetChanged(), first);
}

TEST(State, TelegramSwitchOffersAutostartOnce) {
    MemoryStore store;
    ModelRun model(store);
    // Autostart starts off, so enabling the switch has something to offer.
    Autostart::set(false);
    // The first enable shows the guidance toast and opens the offerAutostart modal.
    model->setTelegram(true);
    EXPECT_TRUE(model->tgOn());
    EXPECT_EQ(model->toastText(),
              QStringLiteral("Telegram без VPN включён — подключите Telegram кнопкой ниже"));
    EXPECT_EQ(model->modalName(), QStringLiteral("offerAutostart"));
    model->setModal(std::nullopt);
    model->setTelegram(false);
    EXPECT_FALSE(model->tgOn());
    // Enabling again after closing the offer opens no modal: the offer is made once per model.
    model->setTelegram(true);
    EXPECT_FALSE(model->modal().has_value());

    // The switch's state is written to the config file, as an object whose "enabled" field is
    // true.
    QFile config(model->tg().file());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(config.readAll()).object().value("enabled").toBool());
    model->setTelegram(false);

    // Turning autostart on creates the entry file and a confirming toast; turning it off gives a
    // different toast.
    model->setAutostart(true);
    EXPECT_TRUE(model->autostartOn());
    EXPECT_TRUE(QFile::exists(Autostart::entryPath()));
    EXPECT_EQ(model->toastText(), QStringLiteral("Tessaro будет запускаться в трее вместе с системой"));
    model->setAutostart(false);
    EXPECT_FALSE(model->autostartOn());
    EXPECT_EQ(model->toastText(), QStringLiteral("Автозапуск выключен"));
}

TEST(Subscriptions, DerivedValues) {
    // Expiries a day in the past, a day ahead and nine days ahead, as doubles for subJson.
    const double past = double(nowMs() - kDay), soon = double(nowMs() + kDay),
                 later = double(nowMs() + 9 * kDay);
    // Each case names the account subscriptions, whether a local one exists, and the stored
    // selection. It then gives the expected account key, current key and whether switching is
    // allowed.
    struct Case {
        const char *name;
        QJsonArray account;
        bool local;
        const char *selected;
        const char *accountKey; // "" none
        const char *currentKey; // "" none
        bool canSwitch;
    };
    // Examples. With OLD expired and NEW active, NEW is the account subscription. With expiries
    // one and nine days ahead, B wins. A subscription with no expiry beats both, even with no
    // stored selection. A subscription marked blocked is still the account's, but current falls to
    // the local one, or to none without it. Switching is allowed only when a valid account
    // subscription and a local one both exist.
    const Case cases[] = {
        {"expired and active",
         {subJson("OLD", "o", past), subJson("NEW", "n", soon)},
         false,
         "ACCOUNT",
         "NEW",
         "NEW",
         false},
        {"later expiry wins",
         {subJson("A", "a", soon), subJson("B", "b", later)},
         false,
         "ACCOUNT",
         "B",
         "B",
         false},
        {"no expiry beats all",
         {subJson("A", "a", later), subJson("F", "f", std::nullopt)},
         false,
         "",
         "F",
         "F",
         false},
        {"only blocked, no local", {subJson("X", "x", soon, true)}, false, "ACCOUNT", "X", "", false},
        {"only blocked, local", {subJson("X", "x", soon, true)}, true, "ACCOUNT", "X", "LOCAL:l", false},
        {"expired and local", {subJson("E", "e", past)}, true, "ACCOUNT", "E", "LOCAL:l", false},
        {"valid, local chosen", {subJson("A", "a", soon)}, true, "LOCAL:l", "A", "LOCAL:l", true},
        {"valid, account chosen", {subJson("A", "a", soon)}, true, "ACCOUNT", "A", "A", true},
        {"nothing", {}, false, "", "", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore store;
        store.setData(kMeCache, meBytes(c.account));
        if (c.local) LocalSub::save(store, {LocalSub{"l", "Mine", "links:x", 1}});
        store.setString("selectedSub", QString::fromLatin1(c.selected));
        ModelRun model(store, QStringLiteral("T"));
        // The account subscription is derived from the cached account alone; the selection only
        // affects which one is current.
        const auto account = model->accountSub();
        EXPECT_EQ(account ? account->key : QString(), QString::fromLatin1(c.accountKey));
        const auto current = model->currentSub();
        EXPECT_EQ(current ? current->key : QString(), QString::fromLatin1(c.currentKey));
        EXPECT_EQ(model->canSwitchSub(), c.canSwitch);
        // subs lists the account subscription, if any, plus the local one.
        EXPECT_EQ(model->subs().size(), (account ? 1 : 0) + (c.local ? 1 : 0));
    }
}

// The site origin is set before every test, so subscription URLs on the fake site resolve to it.
class AddKey : public ::testing::Test {
protected:
    void SetUp() override { setWebOrigin(site.origin()); }
    FakeBackend site;
    MemoryStore store;
};

QString jsonConfigs(int n) {
    QJsonArray array;
    for (int i = 0; i < n; ++i)
        array.append(QJsonObject{
            {"remarks", QStringLiteral("J%1").arg(i)},
            {"outbounds",
             QJsonArray{QJsonObject{
                 {"protocol", "vless"},
                 {"settings",
                  QJsonObject{
                      {"vnext", QJsonArray{QJsonObject{
                                    {"address", "192.0.2.7"},
                                    {"port", 443},
                                    {"users", QJsonArray{QJsonObject{
                                                  {"id", "00000000-0000-4000-8000-000000000001"}}}}}}}}}}}}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The name depends on the form and the count, with the Russian plural chosen by the count's last
// digits. 3 and 22 take one form, 21 (ends in 1, not 11) another, 11 and 12 a third. A single
// server is named after itself ("S1"), and a URL after its host.
TEST_F(AddKey, NamesAndAddsTheLocalSubscription) {
    site.on("GET", "/sub/twelve", textAnswer(vlessLinks(12)));
    struct Case {
        const char *name;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"three links", vlessLinks(3), QStringLiteral("vless · 3 сервера")},
        {"json with five", jsonConfigs(5), QStringLiteral("JSON · 5 серверов")},
        {"twenty-one", vlessLinks(21), QStringLiteral("vless · 21 сервер")},
        {"eleven", vlessLinks(11), QStringLiteral("vless · 11 серверов")},
        {"twenty-two", vlessLinks(22), QStringLiteral("vless · 22 сервера")},
        {"one server", vlessLinks(1), QStringLiteral("S1")},
        {"url", QString::fromStdString(site.origin()) + "/sub/twelve",
         QStringLiteral("127.0.0.1 · 12 серверов")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ModelRun model(store);
        EXPECT_EQ(run(model->addKey(c.text)), std::nullopt);
        ASSERT_EQ(model->localSubs().size(), 1);
        EXPECT_EQ(model->localSubs().first().name, c.expected);
        // The new local subscription becomes the selection under the "LOCAL:<id>" key.
        EXPECT_EQ(model->selectedKey(), QStringLiteral("LOCAL:") + model->localSubs().first().id);
        EXPECT_EQ(model->toastText(), QStringLiteral("Подписка добавлена"));
        // The added entry is already saved: loading the store gives the same list the model holds.
        EXPECT_EQ(LocalSub::load(store), model->localSubs());
        // The servers appear asynchronously after the add, by parsing the text or downloading the
        // URL.
        EXPECT_TRUE(waitFor([&] { return !model->servers().isEmpty(); }));
    }
}

TEST_F(AddKey, Refusals) {
    site.on("GET", "/sub/missing", jsonAnswer(404, {}));
    const QString url = QString::fromStdString(site.origin()) + "/sub/missing";
    ModelRun model(store);
    // Plain text is refused as not a key.
    EXPECT_EQ(run(model->addKey(QStringLiteral("hello"))), QString::fromUtf8(kNotAKeyMessage));
    // A key of the QD form needs an account, so a signed-out model refuses it without contacting
    // the server.
    EXPECT_EQ(run(model->addKey(QStringLiteral("QD-ABCD-EFGH-JKLM"))),
              QStringLiteral("Чтобы привязать ключ QD, войдите в аккаунт."));
    // A 404 from the subscription server becomes a message that names the status.
    EXPECT_EQ(run(model->addKey(url)),
              QStringLiteral("Сервер подписки ответил ошибкой 404. Проверьте ссылку."));
    // None of the refusals reached the account attach endpoint, and no local subscription was
    // added.
    EXPECT_TRUE(site.requestsTo("/api/auth/attach").empty());
    EXPECT_TRUE(model->localSubs().isEmpty());
    EXPECT_EQ(run(model->addKey(vlessLinks(2))), std::nullopt);
    // The same text added twice is refused the second time as a duplicate.
    EXPECT_EQ(run(model->addKey(vlessLinks(2))), QStringLiteral("Эта подписка уже добавлена."));
}

TEST_F(AddKey, FailedLoadIsRecordedAndRetried) {
    site.on("GET", "/sub/flaky", jsonAnswer(500, {}));
    const QString url = QString::fromStdString(site.origin()) + "/sub/flaky";
    // The local subscription's source is the URL itself, so loading servers downloads it.
    LocalSub::save(store, {LocalSub{"l", "Mine", url, 1}});
    ModelRun model(store);
    model->loadServers(false);
    // The 500 answer leaves the load marked as failed, with no servers and no subscription the
    // list belongs to.
    ASSERT_TRUE(waitFor([&] { return model->serversFailed(); }));
    EXPECT_TRUE(model->servers().isEmpty());
    EXPECT_EQ(model->serversFor(), QString());
    site.on("GET", "/sub/flaky", textAnswer(vlessLinks(2)));
    model->loadServers(false);
    // Starting a new load clears the failure flag at once, before the download finishes.
    EXPECT_FALSE(model->serversFailed());
    ASSERT_TRUE(waitFor([&] { return model->servers().size() == 2 && model->pingDone(); }));
    // With the list loaded for this subscription, another non-forced load does not download again,
    // so the site saw exactly two requests.
    model->loadServers(false); // already loaded: no new download
    EXPECT_EQ(site.requestsTo("/sub/flaky").size(), 2u);

    // The chosen name falls back to the first server when it is not in the list.
    run(model->chooseServer(QStringLiteral("gone")));
    EXPECT_EQ(model->chosenServer()->name, QStringLiteral("S1"));
    run(model->chooseServer(QStringLiteral("S2")));
    EXPECT_EQ(model->chosenServer()->name, QStringLiteral("S2"));

    run(model->deleteLocal(QStringLiteral("l")));
    EXPECT_TRUE(model->localSubs().isEmpty());
    EXPECT_EQ(model->toastText(), QStringLiteral("Подписка удалена"));
}

TEST(SplitTunnel, ProgramsAndSites) {
    MemoryStore store;
    ModelRun model(store);
    // telegram-desktop is already excluded before any programs are added.
    model->setSettings(Settings{{"telegram-desktop"}, {}, std::nullopt});
    // Paths become lowercase base names with a ".app" suffix dropped. "/usr/bin/Telegram-Desktop"
    // matches the existing entry, both steam paths collapse to one, and "/opt/x/.app" leaves no
    // name, so only steam and qbittorrent are appended.
    run(model->addApps({"/usr/bin/Telegram-Desktop", "/opt/x/.app", "/usr/bin/steam", "/usr/games/steam",
                        "qbittorrent.app"}));
    EXPECT_EQ(model->settings().excludedApps, (QStringList{"telegram-desktop", "steam", "qbittorrent"}));
    // Removal is case-sensitive: "STEAM" matches nothing and the list keeps three entries.
    run(model->remove(QStringLiteral("STEAM")));
    EXPECT_EQ(model->settings().excludedApps.size(), 3);
    run(model->remove(QStringLiteral("steam")));
    EXPECT_EQ(model->settings().excludedApps, (QStringList{"telegram-desktop", "qbittorrent"}));

    EXPECT_EQ(run(model->addSite(QStringLiteral("not a site"))), QString::fromUtf8(kNotASiteMessage));
    EXPECT_EQ(run(model->addSite(QStringLiteral("https://Example.com/path"))), std::nullopt);
    EXPECT_EQ(run(model->addSite(QStringLiteral("example.com"))), QStringLiteral("Уже в списке"));
    EXPECT_EQ(model->settings().directSites, QStringList{"example.com"});
    run(model->removeSite(QStringLiteral("example.com")));
    EXPECT_TRUE(model->settings().directSites.isEmpty());
    // Every change is saved: loading the store gives the model's settings.
    EXPECT_EQ(Settings::load(store), model->settings());
    // Signed out: the change is remembered for a later upload.
    EXPECT_EQ(store.string("settingsDirty"), "true");
}

TEST(SplitTunnel, RunningProgramsOffered) {
    // Programs with desktop entries, running as copies of sleep under their own names.
    const QString root = modelTestEnv->path() + QStringLiteral("/running");
    // Each program is a copy of sleep under its own name with a desktop entry whose Exec names
    // that copy, so a running process maps to an entry.
    QDir().mkpath(root + "/bin");
    QDir().mkpath(root + "/data/applications");
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS"), dataHome = qgetenv("XDG_DATA_HOME");
    // XDG data variables point only at the test's folder, so no system desktop entry enters the
    // scan. Both are restored at the end.
    qputenv("XDG_DATA_DIRS", (root + "/none").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    std::vector<std::unique_ptr<QProcess>> programs;
    // "tessaro" is the application's own name, and beta-app starts twice. Neither may be offered
    // more than once or at all. The second copy fails because the file exists, but the second
    // process still runs the first copy.
    for (const QString name : {"tessaro", "alpha-app", "Zeta-app", "beta-app", "beta-app"}) {
        const QString exe = root + "/bin/" + name;
        QFile::copy(QStringLiteral("/bin/sleep"), exe);
        QFile entry(root + "/data/applications/" + name + ".desktop");
        entry.open(QIODevice::WriteOnly);
        entry.write(
            ("[Desktop Entry]\nType=Application\nName=The " + name + "\nExec=" + exe + " %U\n").toUtf8());
        entry.close();
        programs.push_back(std::make_unique<QProcess>());
        programs.back()->start(exe, {"30"});
        ASSERT_TRUE(programs.back()->waitForStarted());
    }
    MemoryStore store;
    ModelRun model(store);
    // An already excluded program is matched regardless of case ("ALPHA-APP" against alpha-app),
    // so it is not offered.
    model->setSettings(Settings{{"ALPHA-APP"}, {}, std::nullopt});
    QSignalSpy scanned(&model->programs(), &ProgramCatalog::changed);
    model->programs().refresh();
    // The second refresh arrives during the first scan, so two changed signals come, not one.
    model->programs().refresh(); // asked again mid-scan: one more scan follows
    ASSERT_TRUE(waitFor([&] { return scanned.size() == 2; }));
    // The offer leaves out the application itself and the excluded program, lists beta-app once,
    // and sorts without regard to case.
    EXPECT_EQ(model->runningApps(), (QStringList{"beta-app", "Zeta-app"}));
    EXPECT_EQ(model->programName(QStringLiteral("beta-app")), QStringLiteral("The beta-app"));
    // A name with a known label but no desktop entry gets the label. An unknown name with neither
    // is returned unchanged.
    EXPECT_EQ(model->programName(QStringLiteral("steam")), QStringLiteral("Steam и игры"));
    EXPECT_EQ(model->programName(QStringLiteral("unknown-app")), QStringLiteral("unknown-app"));
    // The sleep copies are killed and reaped so none outlives the test.
    for (auto &p : programs) {
        p->kill();
        p->waitForFinished();
    }
    qputenv("XDG_DATA_DIRS", dataDirs);
    qputenv("XDG_DATA_HOME", dataHome);
}

TEST(SplitTunnel, Labels) {
    // Labels are found regardless of case ("STEAM"), but only for whole names. A longer name that
    // starts with a known one, and an unlisted name, both get nullopt.
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"STEAM", QStringLiteral("Steam и игры")},
        {"steamwebhelper", std::nullopt},
        {"telegram-desktop", QStringLiteral("Telegram")},
        {"yandex-browser", QStringLiteral("Яндекс Браузер")},
        {"battle.net", QStringLiteral("Battle.net и игры")},
        {"teamspeak3", QStringLiteral("TeamSpeak")},
        {"qbittorrent", QStringLiteral("qBittorrent")},
        {"firefox", std::nullopt},
    };
    for (const auto &[name, label] : cases)
        EXPECT_EQ(appLabel(QString::fromLatin1(name)), label) << name;
}

// A stand-in pkexec on PATH that answers as the password dialog would and never runs the script.
class FakePkexec {
public:
    // The script only exits with the given code, so the model sees the outcome of a password
    // dialog without anything being run as administrator.
    explicit FakePkexec(int exitCode)
        : path_(qgetenv("PATH")) {
        const QString bin = modelTestEnv->path() + QStringLiteral("/pkexec-bin");
        QDir().mkpath(bin);
        QFile script(bin + QStringLiteral("/pkexec"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nexit " + QByteArray::number(exitCode) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.toUtf8() + ':' + path_);
        active = QStandardPaths::findExecutable(QStringLiteral("pkexec")) == script.fileName();
    }
    ~FakePkexec() { qputenv("PATH", path_); }
    bool active = false;

private:
    QByteArray path_;
};

// Creates empty files at the service, core and geo-data paths under TESSARO_RESOURCES. The model
// then finds its resources present and goes on to the password step.
void makeResources() {
    const QString r = qEnvironmentVariable("TESSARO_RESOURCES");
    for (const char *file :
         {"bin/tessaro-svc", "bin/xray", "bin/sing-box", "geo/geoip.dat", "geo/geosite.dat"}) {
        QDir().mkpath(QFileInfo(r + '/' + QLatin1String(file)).absolutePath());
        QFile f(r + '/' + QLatin1String(file));
        f.open(QIODevice::WriteOnly);
    }
}

TEST(Administrator, PasswordDialogOutcomes) {
    makeResources();
    struct Case {
        const char *name;
        int pkexec;
        QString installToast, removalToast;
    };
    // Exit 126 counts as a dismissed dialog, while 127 counts as not authorised. Each gives its
    // own install and removal toast.
    const Case cases[] = {
        {"dismissed", 126,
         QStringLiteral("Установка отменена — без пароля администратора VPN включить нельзя"),
         QStringLiteral("Удаление отменено")},
        {"not authorised", 127, QStringLiteral("Не получилось — напишите в поддержку"),
         QStringLiteral("Не удалось удалить — удалите Tessaro через менеджер пакетов или вручную")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakePkexec pkexec(c.pkexec);
        ASSERT_TRUE(pkexec.active);
        MemoryStore store;
        ModelRun model(store);
        run(model->installHelper());
        EXPECT_EQ(model->toastText(), c.installToast);
        // A failed installation leaves the tunnel Off, not in Error.
        EXPECT_EQ(model->vpnState(), AppModel::VpnState::Off);
        QSignalSpy quit(model.model.get(), &AppModel::quitRequested);
        run(model->uninstall());
        EXPECT_EQ(model->toastText(), c.removalToast);
        // A removal that did not happen does not ask the application to quit.
        EXPECT_EQ(quit.size(), 0);
    }
}

TEST(Administrator, RemovalEndsTheAutostartAndAsksToQuit) {
    makeResources();
    // Exit 0 lets the removal succeed.
    FakePkexec pkexec(0);
    ASSERT_TRUE(pkexec.active);
    MemoryStore store;
    ModelRun model(store);
    model->setAutostart(true);
    ASSERT_TRUE(Autostart::isOn());
    QSignalSpy quit(model.model.get(), &AppModel::quitRequested);
    run(model->uninstall());
    // A successful removal switches autostart off and emits quitRequested exactly once.
    EXPECT_EQ(quit.size(), 1);
    EXPECT_FALSE(Autostart::isOn());
}

TEST(Administrator, ConnectingWithoutTheServiceAsksToInstallIt) {
    makeResources();
    FakePkexec pkexec(126);
    ASSERT_TRUE(pkexec.active);
    MemoryStore store;
    // A subscription with one server lets connect get past the server list to the missing service.
    LocalSub::save(store, {LocalSub{"l", "Local", QStringLiteral("links:") + vlessLinks(1), 1}});
    ModelRun model(store);
    run(model->connect());
    EXPECT_EQ(model->vpnState(), AppModel::VpnState::Error);
    // The installation the connect triggered was dismissed (exit 126), so the error code is
    // "cancelled" with its text. The toast announcing the password prompt was already shown.
    EXPECT_EQ(model->vpnErrorCode(), QStringLiteral("cancelled"));
    EXPECT_EQ(model->vpnError(),
              QStringLiteral("Без помощника VPN не включится. Нажмите «Установить помощника» и "
                             "введите пароль администратора."));
    EXPECT_EQ(model->toastText(),
              QStringLiteral("Система спросит пароль — это нужно один раз, чтобы Tessaro мог включать VPN"));
}

TEST(Administrator, MissingCoresAreNamedBeforeAnyPassword) {
    // The service's files are here, the cores nowhere: not in the resources, not on PATH.
    const QString r = qEnvironmentVariable("TESSARO_RESOURCES");
    // The resources folder is rebuilt with the service and geo files but no core binaries.
    QDir(r).removeRecursively();
    for (const char *file : {"bin/tessaro-svc", "geo/geoip.dat", "geo/geosite.dat"}) {
        QDir().mkpath(QFileInfo(r + '/' + QLatin1String(file)).absolutePath());
        QFile f(r + '/' + QLatin1String(file));
        f.open(QIODevice::WriteOnly);
    }
    RecordingPrograms programs;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", path.left(path.indexOf(':')) + ":/nowhere");
    MemoryStore store;
    LocalSub::save(store, {LocalSub{"l", "Local", QStringLiteral("links:") + vlessLinks(1), 1}});
    ModelRun model(store);
    const QString text =
        QStringLiteral("Не найдены файлы VPN: xray, sing-box — Tessaro искал их в своей папке и в PATH.");

    run(model->connect());
    EXPECT_EQ(model->vpnState(), AppModel::VpnState::Error);
    EXPECT_EQ(model->vpnErrorCode(), QStringLiteral("cores_missing"));
    EXPECT_EQ(model->vpnError(), text);
    // The cores are checked before the helper step, so no password prompt is announced.
    EXPECT_EQ(model->toastText(), QString()) << "no password is announced";
    // The cores summary is filled in asynchronously, so the test waits for it to become non-empty.
    ASSERT_TRUE(waitFor([&] { return !model->cores().isEmpty(); }));
    EXPECT_EQ(model->cores(), QStringLiteral("Xray не найдено · sing-box не найдено"));
    EXPECT_TRUE(model->coresMissing());

    // The installation button says the same and asks for no password either.
    run(model->installHelper());
    EXPECT_EQ(model->vpnError(), text);
    EXPECT_EQ(model->toastText(), QString());
    // The recorded calls contain no pkexec line: the missing cores stop installation before any
    // password dialog.
    EXPECT_FALSE(readAll(programs.calls).contains("pkexec")) << readAll(programs.calls).toStdString();
    qputenv("PATH", path);
}

TEST(Lifetime, TasksSuspendedWhenTheModelGoesNeverResumeIntoIt) {
    // Both tasks wait on a resolver that holds every question: the ping on the server's name, the
    // connection on the address of that server it leaves out of the tunnel.
    HeldResolver dns(60);
    ASSERT_TRUE(dns.ready());
    makeResources();
    MemoryStore store;
    // The server's host name is resolved through the held resolver, so both the ping and the
    // connection wait on an answer.
    const QString source = QStringLiteral("links:") + vlessLinks(1, QStringLiteral("held.invalid"));
    LocalSub::save(store, {LocalSub{"l", "Local", source, 1}});
    // The log is removed first; its presence at the end would show that a connection resumed and
    // logged.
    const QString log = AppModel::connectLogPath();
    QFile::remove(log);
    {
        ModelRun model(store);
        model->loadServers(false); // downloads (here: parses) the list, then pings it
        // The first question comes from the ping of the loaded list.
        ASSERT_TRUE(waitFor([&] { return dns.questions() >= 1; }));
        const int pingQuestions = dns.questions();
        model->start(model->connect());
        // Connecting sends a further question, so both tasks are now suspended on the resolver.
        ASSERT_TRUE(waitFor([&] { return dns.questions() > pingQuestions; }));
        EXPECT_EQ(model->pendingTasks(), 2);
        // The model is destroyed while both tasks are suspended.
        model.model.reset();
    }
    dns.release();
    // The resolver's answers end the waits; the tasks' resumptions then run on this thread.
    ASSERT_TRUE(waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Resumed, the connection would have gone on to the service and logged its failure.
    EXPECT_FALSE(QFile::exists(log)) << readAll(log).toStdString();
}

TEST(Connection, ReinstallOfferedOnlyWhereItCures) {
    // Only helper and installation failures are cured by reinstalling. Missing cores, a core that
    // failed to start, and an empty code are not.
    const std::pair<const char *, bool> cases[] = {
        {"service_missing", true},  {"service_timeout", true},   {"service_bad_reply", true},
        {"service_outdated", true}, {"cancelled", true},         {"install_failed", true},
        {"cores_missing", false},   {"xray_not_started", false}, {"", false},
    };
    for (const auto &[code, cures] : cases)
        EXPECT_EQ(Helper::reinstallCures(QString::fromLatin1(code)), cures) << code;
}

TEST(Connection, ErrorTexts) {
    // Builds a ConnectError from a helper error code and an optional detail.
    const auto helper = [](const char *code, std::optional<QString> detail = std::nullopt) {
        return ConnectError(HelperError{QString::fromUtf8(code), detail});
    };
    const QString generic =
        QStringLiteral("Не удалось подключиться. Проверьте интернет и попробуйте ещё раз.");
    // Examples: port_busy takes the port number from its detail ("port 9090 held by uid 1001"
    // gives 9090), and other_vpn quotes its detail, empty when absent. An unknown code that reads
    // as a message is shown after a fixed prefix. bad_config and a plain string fall back to the
    // generic text.
    const std::pair<ConnectError, QString> cases[] = {
        {SubError::http(500), QStringLiteral("Не удалось получить подписку с сервера. Попробуйте позже.")},
        {SubError::network("x"),
         QStringLiteral("Сервер подписки не отвечает. Проверьте интернет и попробуйте ещё раз.")},
        {SubError::blocked(),
         QStringLiteral("Сервер отказал: подписка заблокирована или устройство удалено.")},
        {SubError::empty(), QStringLiteral("В подписке нет серверов. Напишите в поддержку.")},
        {helper("service_outdated"),
         QStringLiteral(
             "Чтобы включать VPN, Tessaro ставит в систему своего помощника — один раз (и после крупных "
             "обновлений). Нажмите «Установить помощника» и введите пароль администратора.")},
        {helper("cancelled"), QStringLiteral("Без помощника VPN не включится. Нажмите «Установить помощника» "
                                             "и введите пароль администратора.")},
        {helper("service_bad_reply"),
         QStringLiteral("Помощник Tessaro не отвечает. Нажмите «Установить помощника» — "
                        "система спросит пароль и переустановит его.")},
        {helper("xray_not_started"),
         QStringLiteral("Ядро VPN не запустилось. Перезапустите приложение и попробуйте ещё раз.")},
        {helper("other_vpn", QStringLiteral("Work VPN")),
         QStringLiteral(
             "Сейчас включён другой VPN: «Work VPN». Выключите его и нажмите кнопку ещё раз: два VPN "
             "одновременно мешают друг другу.")},
        {helper("other_vpn"),
         QStringLiteral("Сейчас включён другой VPN: «». Выключите его и нажмите кнопку ещё раз: два "
                        "VPN одновременно мешают друг другу.")},
        {helper("port_busy", QStringLiteral("port 9090 held by uid 1001")),
         QStringLiteral("Порт 9090 занят другой программой. Закройте её и нажмите кнопку ещё раз.")},
        {helper("guard_failed", QStringLiteral("nft: table busy")),
         QStringLiteral("Не удалось включить защиту от утечек, поэтому VPN не включён. Выключите "
                        "«Блокировать интернет без VPN» в настройках или напишите в поддержку.")},
        {helper("server_unreachable"),
         QStringLiteral("Сервер не отвечает. Выберите другую страну в списке или попробуйте чуть позже.")},
        {helper("tun_slow"),
         QStringLiteral("Система слишком долго создаёт сетевой адаптер VPN. Нажмите кнопку ещё раз; "
                        "если повторится — перезагрузите компьютер.")},
        {helper("sing-box не запустился: FATAL"),
         QStringLiteral("Не удалось запустить VPN: sing-box не запустился: FATAL")},
        {helper("bad_config"), generic},
        {QStringLiteral("anything"), generic},
    };
    for (const auto &[error, text] : cases)
        EXPECT_EQ(errorText(error), text);
}

TEST(Connection, LogKeepsTheLast200Lines) {
    QFile::remove(AppModel::connectLogPath());
    for (int i = 0; i < 200; ++i)
        AppModel::connectLog(QStringLiteral("line %1").arg(i));
    AppModel::connectLog(QStringLiteral("OK Германия: подготовка 1мс"));
    QFile file(AppModel::connectLogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.endsWith(u'\n'));
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 200);
    EXPECT_TRUE(lines.first().endsWith(" line 1"));
    // Each line begins with an ISO timestamp ending in Z, then a space and the text. The next
    // check parses that first field.
    EXPECT_TRUE(lines.last().endsWith("Z OK Германия: подготовка 1мс")) << lines.last().toStdString();
    EXPECT_TRUE(QDateTime::fromString(lines.last().section(u' ', 0, 0), Qt::ISODate).isValid());
    EXPECT_TRUE(AppModel::connectLogPath().startsWith(paths::logsDir()));
}

TEST(Connection, FiveTogglesWithinTheWindowOfferHelp) {
    MemoryStore store;
    for (const int toggles : {4, 5}) {
        SCOPED_TRACE(toggles);
        // At 100× speed, the 12 s counting window passes in 120 ms, and the 0.7 s delay before the
        // offer in 7 ms.
        ModelRun model(store, std::nullopt, 100.0); // 12 s window: 120 ms; 0.7 s: 7 ms
        // Without a subscription a toggle only counts, so the state stays Off throughout.
        for (int i = 0; i < toggles; ++i)
            run(model->toggle()); // no subscription: nothing else happens
        EXPECT_EQ(model->vpnState(), AppModel::VpnState::Off);
        // 60 ms of real time covers the 7 ms delay, so a fifth toggle's offer is open by the
        // check, while four toggles open none.
        QTest::qWait(60);
        EXPECT_EQ(model->modalName(), toggles == 5 ? QStringLiteral("offerHelp") : QString());
    }
}

TEST(Connection, TogglesOlderThanTheWindowDoNotCountTowardsHelp) {
    MemoryStore store;
    // At 10× speed, the 12 s window passes in 1.2 s of real time and the 0.7 s delay in 70 ms.
    ModelRun model(store, std::nullopt, 10.0); // 12 s window: 1.2 s; 0.7 s: 70 ms
    run(model->toggle());
    const QDateTime first = model->clock().now();
    // Waits until more than 13 s of model time have passed since the first toggle, so it has left
    // the 12 s window.
    ASSERT_TRUE(waitFor([&] { return first.msecsTo(model->clock().now()) > 13000; }));
    for (int i = 0; i < 4; ++i)
        run(model->toggle());
    // 300 ms of real time exceeds the 70 ms delay, so an offer from these four, plus the expired
    // first, would have appeared.
    QTest::qWait(300); // an offer would have come by now
    EXPECT_EQ(model->modalName(), QString());
    run(model->toggle()); // the fifth within the window
    EXPECT_TRUE(waitFor([&] { return model->modalName() == QStringLiteral("offerHelp"); }));
}

} // namespace
