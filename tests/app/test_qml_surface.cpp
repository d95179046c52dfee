// The model as QML sees it: AppModel's properties and enums, the actions of the extension awaited as
// tasks with their messages, the sheet as enum and link, the commands, Fmt and the image providers.

#include "app_env.h"

#include "app/qml_setup.h"

#include "telegram/tg_proxy.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// Evaluates `body` (a QML object's properties) against a model over a fresh store.
struct QmlRun {
    explicit QmlRun(const QString &scene)
        : model(makeModel(store, {"tessaro", "--demo", scene})) {
        // bootstrap runs before setUpQml, so the engine is wired to a model that has already
        // started from the scene named on its demo command line.
        model->bootstrap();
        setUpQml(engine, *model);
    }
    // shutdown pairs with the bootstrap in the constructor and runs before any member is
    // destroyed. Members then go in reverse order: engine, then model, then store. The engine that
    // setUpQml wired to the model therefore goes before the model, and the model goes before the
    // store it was built over.
    ~QmlRun() { model->shutdown(); }

    // Each call compiles a fresh component from inline data. `body` is spliced into a QtObject, so
    // it may declare properties, functions and a Component.onCompleted handler. On a compile or
    // creation error, create() yields null: the EXPECT reports errorString and the null pointer is
    // still returned, so every caller ASSERTs on it.
    std::unique_ptr<QObject> make(const QByteArray &body) {
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Tessaro.Model\nQtObject {\n" + body + "\n}",
                          QUrl("qrc:/t.qml"));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    // Declared first because members are initialised in declaration order and the model's
    // initialiser passes this store to makeModel; declared after the model, it would be used
    // before construction.
    MemoryStore store;
    ModelPtr model;
    // Declared last, so it is destroyed first, while the model it was set up with still exists.
    QQmlEngine engine;
};

} // namespace

TEST(QmlSurface, PropertiesEnumsAndPlainActions) {
    QmlRun run("vpn");
    // The onCompleted handler calls an action while the object is still being made. `completed`
    // turns true only if that call returns without throwing, because the assignment follows it.
    // The other properties are bindings, read once below.
    auto object = run.make(R"(
        property bool completed: false
        Component.onCompleted: { Actions.loadServers(false); completed = true }
        property int tab: AppModel.tab
        property string secret: AppModel.telegram.secret
        property string tgLink: AppModel.telegram.link
        property var known: AppModel.splitTunnel.wellKnown
        property string steam: AppModel.splitTunnel.names["steam"]
        property string server: AppModel.servers.chosenName
        property int servers: AppModel.servers.count
        property string modalName: AppModel.modalName
        property string modalUrl: AppModel.modalUrl
        property string prompt: AppModel.adminPrompt
        property int commands: Actions.commands.length
        property string site: Actions.siteHost
        property string bytes: Fmt.bytesText(1536, false)
        property string plural: Fmt.plural(22, "день", "дня", "дней")
        property string ping: Fmt.pingText(120, true).colour
        property var key: Actions.parseKeyInput("  vless://00000000-0000-4000-8000-000000000001@192.0.2.1:443#A  ")
        property var notKey: Actions.parseKeyInput("hello")
        property string qr: Actions.qrSource("vless://x#y")
        property bool enumsSeen: AppModel.Off === 0 && AppModel.tab === AppModel.Vpn
        property string stateName: AppModel.connection.stateName
        property string tabName: Actions.tabName
        function openQr(url) { Actions.setModal(AppModel.Qr, url) }
        function openAddKey() { Actions.setModal(AppModel.AddKey) }
        function close() { Actions.clearModal() }
        function mini() { AppModel.view = AppModel.Mini }
        function show(name) { Actions.showTab(name) }
        function run(id) { return Actions.runCommand(id) }
    )");
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->property("completed").toBool()) << "actions callable while objects are made";
    EXPECT_EQ(object->property("tab").toInt(), int(AppModel::Tab::Vpn));
    EXPECT_TRUE(object->property("enumsSeen").toBool());
    EXPECT_EQ(object->property("stateName").toString(), QStringLiteral("off"));
    EXPECT_EQ(object->property("tabName").toString(), QStringLiteral("vpn"));
    // Each binding is compared with the C++ value it mirrors rather than a literal, so the check
    // holds for whatever the scene's configuration holds.
    EXPECT_EQ(object->property("secret").toString(), run.model->tg().config.secret);
    EXPECT_EQ(object->property("tgLink").toString(), run.model->tg().link());
    EXPECT_EQ(object->property("known").toStringList(), wellKnownPrograms());
    EXPECT_EQ(object->property("steam").toString(), QStringLiteral("Steam и игры"));
    EXPECT_FALSE(object->property("server").toString().isEmpty());
    // The "vpn" scene lists four servers, and the count reaches QML unchanged.
    EXPECT_EQ(object->property("servers").toInt(), 4);
    EXPECT_EQ(object->property("modalName").toString(), QString());
    EXPECT_EQ(object->property("prompt").toString(), QString());
    // A lower bound only, so adding commands keeps the test passing.
    EXPECT_GE(object->property("commands").toInt(), 13);
    EXPECT_EQ(object->property("site").toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(object->property("bytes").toString(), QStringLiteral("1.5 КБ"));
    // Russian plural rules give 22 the second form: numbers ending in 2 to 4, but not 12 to 14,
    // take it, hence "дня" rather than "день" or "дней".
    EXPECT_EQ(object->property("plural").toString(), QStringLiteral("дня"));
    // pingText returns an object; only its colour field is read, and a 120 ping marked by the
    // second argument reads as orange.
    EXPECT_EQ(object->property("ping").toString(), QStringLiteral("orange"));
    // parseKeyInput returns a JavaScript object that reaches C++ as a QJSValue and is converted to
    // a map. The link's surrounding spaces do not stop it from being recognised as links.
    const QVariantMap key = object->property("key").value<QJSValue>().toVariant().toMap();
    EXPECT_EQ(key["kind"].toString(), QStringLiteral("links"));
    // A non-key may reach C++ either as a null QJSValue or as a null QVariant, so either form
    // passes.
    EXPECT_TRUE(object->property("notKey").value<QJSValue>().isNull() || object->property("notKey").isNull());
    EXPECT_TRUE(object->property("qr").toString().startsWith(QStringLiteral("image://qr/")));

    // QML function parameters appear to the meta-object system as QVariant, hence Q_ARG(QVariant,
    // …) for every call into the object's functions.
    QMetaObject::invokeMethod(object.get(), "openQr", Q_ARG(QVariant, QStringLiteral("vless://link")));
    EXPECT_EQ(object->property("modalName").toString(), QStringLiteral("qr"));
    EXPECT_EQ(object->property("modalUrl").toString(), QStringLiteral("vless://link"));
    // setModal is called with the sheet alone; the link argument is optional.
    QMetaObject::invokeMethod(object.get(), "openAddKey");
    EXPECT_EQ(object->property("modalName").toString(), QStringLiteral("addKey"));
    EXPECT_EQ(object->property("modalUrl").toString(), QString()) << "only the QR sheet carries a link";
    QMetaObject::invokeMethod(object.get(), "close");
    EXPECT_FALSE(run.model->modal().has_value());

    // Writing AppModel.view from QML reaches the C++ view, so the property is writable, not just
    // readable.
    QMetaObject::invokeMethod(object.get(), "mini");
    EXPECT_EQ(run.model->view(), AppModel::WinView::Mini);
    QVariant ran;
    // The command runs from the Mini view and returns true. It also restores the Full view as well
    // as choosing the Subs tab, and the QML-side tabName follows.
    QMetaObject::invokeMethod(object.get(), "run", Q_RETURN_ARG(QVariant, ran), Q_ARG(QVariant, "tab.subs"));
    EXPECT_TRUE(ran.toBool());
    EXPECT_EQ(run.model->tab(), AppModel::Tab::Subs);
    EXPECT_EQ(run.model->view(), AppModel::WinView::Full);
    EXPECT_EQ(object->property("tabName").toString(), QStringLiteral("subs"));
    QMetaObject::invokeMethod(object.get(), "show", Q_ARG(QVariant, QStringLiteral("telegram")));
    EXPECT_EQ(run.model->tab(), AppModel::Tab::Telegram);
    // showTab matches names exactly, so a capitalised name leaves the tab as it was.
    QMetaObject::invokeMethod(object.get(), "show", Q_ARG(QVariant, QStringLiteral("Telegram")));
    EXPECT_EQ(run.model->tab(), AppModel::Tab::Telegram) << "only the lowercase names are tabs";
}

// Every enum key the views name (AppModel.Subs, AppModel.CoresHelp) is a key of the model's enums and
// reads as its value in QML: a misspelt or renamed key would otherwise be undefined only at run time.
TEST(QmlSurface, EnumKeysTheViewsNameAreTheModels) {
    // enumeratorOffset skips the enums AppModel inherits, so only its own keys are gathered. All
    // of its enums feed one map, and a key present in two enums would keep the value of the last
    // enum inserted.
    const QMetaObject &meta = AppModel::staticMetaObject;
    QMap<QString, int> keys;
    for (int e = meta.enumeratorOffset(); e < meta.enumeratorCount(); ++e)
        for (int k = 0; k < meta.enumerator(e).keyCount(); ++k)
            keys.insert(QLatin1String(meta.enumerator(e).key(k)), meta.enumerator(e).value(k));

    // Only a capital after "AppModel." counts, so property reads such as AppModel.tab are not
    // taken for enum keys. The word boundary keeps longer names ending in AppModel from matching.
    const QRegularExpression named(QStringLiteral("\\bAppModel\\.([A-Z]\\w*)"));
    QMap<QString, QStringList> used; // key -> files
    // Every .qml and .js file under the interface's source tree is scanned, in subdirectories too.
    // The root comes from a build-time definition.
    QDirIterator files(QStringLiteral(TESSARO_SOURCE_DIR "/src/ui"), {"*.qml", "*.js"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        for (const auto &m : named.globalMatch(QString::fromUtf8(file.readAll())))
            used[m.captured(1)] << file.fileName();
    }
    // Without this, a scan of the wrong directory would find nothing and every check below would
    // pass vacuously.
    ASSERT_TRUE(used.contains("Subs") && used.contains("CoresHelp")) << "the scan finds the views' keys";

    QByteArray body;
    // One QML object gets a property per key found. The "k_" prefix keeps each property name
    // starting in lowercase, as QML requires, even though the keys start with a capital.
    for (const auto &[key, where] : used.asKeyValueRange()) {
        EXPECT_TRUE(keys.contains(key)) << key.toStdString() << " in " << where.join(", ").toStdString();
        body += "property var k_" + key.toLatin1() + ": AppModel." + key.toLatin1() + "\n";
    }
    // The QML run is made only after the scan, and a key missing from the enums makes its property
    // undefined rather than failing to compile.
    QmlRun run("vpn");
    auto object = run.make(body);
    ASSERT_TRUE(object);
    for (const auto &key : used.keys())
        if (keys.contains(key)) {
            const QVariant value = object->property(("k_" + key).toLatin1());
            // An undefined key arrives as an invalid QVariant, so isValid catches it before its
            // value is compared.
            EXPECT_TRUE(value.isValid() && value.toInt() == keys[key]) << key.toStdString();
        }
}

TEST(QmlSurface, ActionsAreAwaitedWithTheirMessages) {
    QmlRun run("vpn");
    // Each action returns an object with then(). Each callback copies `messages` and adds one key,
    // so the number of keys tells how many of the three answers have arrived.
    auto object = run.make(R"(
        property var messages: ({})
        property bool toggled: false
        function go() {
            Actions.addKey("not a key at all").then(function (m) { messages = Object.assign({}, messages, {bad: m}) })
            Actions.addSite("example.com").then(function (m) { messages = Object.assign({}, messages, {site: m}) })
            Actions.addSite("").then(function (m) { messages = Object.assign({}, messages, {empty: m}) })
            Actions.toggle().then(function () { toggled = true })
        }
    )");
    ASSERT_TRUE(object);
    // go returns at once, yet toggle has already moved the state to Connecting before any event is
    // processed.
    QMetaObject::invokeMethod(object.get(), "go");
    EXPECT_EQ(run.model->vpnState(), AppModel::VpnState::Connecting);
    const auto messages = [&] { return object->property("messages").value<QJSValue>().toVariant().toMap(); };
    // qWaitFor runs the event loop, up to five seconds, until all three answers have resolved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages().size() == 3; }, 5000));
    EXPECT_FALSE(messages()["bad"].toString().isEmpty());
    EXPECT_EQ(messages()["site"].toString(), QString()) << "success reads as an empty message";
    EXPECT_FALSE(messages()["empty"].toString().isEmpty());
    // The accepted site is stored in the settings' direct sites by the time its answer arrives.
    EXPECT_TRUE(run.model->settings().directSites.contains(QStringLiteral("example.com")));
    // toggle resolves only once the connection has reached On.
    ASSERT_TRUE(QTest::qWaitFor([&] { return object->property("toggled").toBool(); }, 5000));
    EXPECT_EQ(run.model->vpnState(), AppModel::VpnState::On);
}

// The "introwait" scene starts with a sign-in link pending, as the first assertion confirms.
TEST(QmlSurface, GuestAndSignInCancelKeepTheStep) {
    QmlRun run("introwait");
    ASSERT_TRUE(run.model->link().has_value());
    auto object = run.make(R"(
        property string url: Actions.linkURL()
        function cancel() { Actions.cancelLink() }
        function guest() { Actions.guest() }
    )");
    ASSERT_TRUE(object);
    // The URL carries the pending link's code as its query.
    EXPECT_EQ(object->property("url").toString(), QStringLiteral("https://example.com/lk?link=482913"));
    // Cancelling drops only the link: the intro stays on step 3 and onboarding continues.
    QMetaObject::invokeMethod(object.get(), "cancel");
    EXPECT_FALSE(run.model->link().has_value());
    EXPECT_EQ(run.model->introStep(), 3);
    EXPECT_TRUE(run.model->onboarding());
    // Guest ends onboarding without signing in.
    QMetaObject::invokeMethod(object.get(), "guest");
    EXPECT_FALSE(run.model->onboarding());
    EXPECT_TRUE(run.store.values.isEmpty()) << "a demonstration remembers nothing";
}

// Each scene is paired with the connection state, theme, sheet name, onboarding flag and intro
// step it should produce.
TEST(QmlSurface, DemoScenesSetWhatTheyName) {
    const struct {
        const char *scene;
        AppModel::VpnState state;
        AppModel::ThemeChoice theme;
        const char *modal;
        bool onboarding;
        int step;
    } cases[] = {
        {"vpn", AppModel::VpnState::Off, AppModel::ThemeChoice::Dark, "", false, 1},
        {"light-vpn", AppModel::VpnState::Off, AppModel::ThemeChoice::Light, "", false, 1},
        {"lighton", AppModel::VpnState::On, AppModel::ThemeChoice::Light, "", false, 1},
        {"connecting", AppModel::VpnState::Connecting, AppModel::ThemeChoice::Dark, "", false, 1},
        {"error", AppModel::VpnState::Error, AppModel::ThemeChoice::Dark, "", false, 1},
        {"intro2", AppModel::VpnState::Off, AppModel::ThemeChoice::Dark, "", true, 2},
        {"light-intro3", AppModel::VpnState::Off, AppModel::ThemeChoice::Light, "", true, 3},
        {"modal-qr", AppModel::VpnState::Off, AppModel::ThemeChoice::Dark, "qr", false, 1},
        {"modal-runningApps", AppModel::VpnState::Off, AppModel::ThemeChoice::Dark, "runningApps", false, 1},
        {"light-modal-logout", AppModel::VpnState::Off, AppModel::ThemeChoice::Light, "logout", false, 1},
    };
    // Each case has its own store with a light theme saved. A dark scene such as "vpn" then proves
    // the stored look is ignored, and the final check proves the scene does not overwrite it.
    for (const auto &c : cases) {
        MemoryStore store;
        store.setString("theme", "light"); // the user's own look never shows in a scene
        auto model = makeModel(store, {"tessaro", "--demo", c.scene});
        model->bootstrap();
        EXPECT_EQ(model->vpnState(), c.state) << c.scene;
        EXPECT_EQ(model->theme(), c.theme) << c.scene;
        // Scenes without a sheet report an empty name, matching the empty string in the table.
        EXPECT_EQ(model->modalName(), QString::fromLatin1(c.modal)) << c.scene;
        if (std::string(c.modal) == "qr") {
            // Only the QR sheet carries a link, so only that case checks it.
            EXPECT_EQ(model->modalUrl(), QStringLiteral("https://example.com/sub/demo")) << c.scene;
        }
        EXPECT_EQ(model->onboarding(), c.onboarding) << c.scene;
        EXPECT_EQ(model->introStep(), c.step) << c.scene;
        EXPECT_EQ(store.string("theme"), QStringLiteral("light")) << c.scene;
        model->shutdown();
    }
    // The remaining scenes share one store, and each is checked only on what its name points at.
    MemoryStore store;
    auto error = makeModel(store, {"tessaro", "--demo", "error"});
    error->bootstrap();
    EXPECT_EQ(error->vpnErrorCode(), QStringLiteral("server_unreachable"));
    EXPECT_FALSE(error->vpnError().isEmpty());
    auto noCores = makeModel(store, {"tessaro", "--demo", "nocores"});
    noCores->bootstrap();
    EXPECT_EQ(noCores->vpnErrorCode(), QStringLiteral("cores_missing"));
    EXPECT_TRUE(noCores->coresMissing());
    // The cores line names both cores as not found, joined by a middle dot.
    EXPECT_EQ(noCores->cores(), QStringLiteral("Xray не найдено · sing-box не найдено"));
    auto admin = makeModel(store, {"tessaro", "--demo", "admin"});
    admin->bootstrap();
    EXPECT_TRUE(admin->adminPrompt().startsWith(QStringLiteral("Tessaro устанавливает помощника")));
    auto nosub = makeModel(store, {"tessaro", "--demo", "nosub"});
    nosub->bootstrap();
    EXPECT_FALSE(nosub->currentSub().has_value());
    EXPECT_TRUE(nosub->servers().isEmpty());
    auto expired = makeModel(store, {"tessaro", "--demo", "expired"});
    expired->bootstrap();
    ASSERT_EQ(expired->realSubs().size(), 1);
    // The size is asserted first so the index is in range. The expiry is optional and is
    // dereferenced as present, then compared with the current time to show it lies in the past.
    EXPECT_LT(*expired->realSubs()[0].expiresAt, QDateTime::currentMSecsSinceEpoch());
    for (auto *m : {error.get(), admin.get(), nosub.get(), expired.get()})
        m->shutdown();
}
