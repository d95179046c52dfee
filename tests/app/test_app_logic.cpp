// The application's own logic without a window: tessaro:// links, commands and their enable rules,
// window sizes, the tray's texts, picture and blinking, QR pictures, the formatting helpers and the
// single-instance socket.

#include "app_env.h"

#include "app/app_commands.h"
#include "app/fmt.h"
#include "app/image_id.h"
#include "app/qr_image.h"
#include "app/single_instance.h"
#include "app/tray.h"
#include "app/url_request.h"
#include "app/window_sizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessaro;
using namespace tessaro::testing;
using State = AppModel::VpnState;
using WinView = AppModel::WinView;

TEST(Links, OnlyTheHostOfTheSchemeCounts) {
    const struct {
        const char *argument;
        std::optional<bool> request;
    } cases[] = {
        {"tessaro://connect", true},
        {"tessaro://disconnect", false},
        {"tessaro://connect/some/path?x=1#frag", true},
        {"TESSARO://Connect", true},
        {"tessaro://disconnect?connect", false},
        {"tessaro://start", std::nullopt},
        {"tessaro://", std::nullopt},
        {"tessaro:connect", std::nullopt},
        {"https://connect", std::nullopt},
        {"connect", std::nullopt},
        {"--tray", std::nullopt},
    };
    // Each argument is printed on failure so the failing row can be told apart.
    for (const auto &c : cases)
        EXPECT_EQ(urlRequest(QString::fromLatin1(c.argument)), c.request) << c.argument;
    // hasSchemeLink looks across the whole list and accepts a tessaro link even when its host is
    // not a request, such as "start". A link of another scheme does not count.
    EXPECT_TRUE(hasSchemeLink({"--tray", "tessaro://start"}));
    EXPECT_FALSE(hasSchemeLink({"--tray", "https://example.com"}));
}

// The expected forms follow the Russian rule. The last digit picks the form: 1, 21 and 101 are
// singular, and 2, 4, 22 and 1004 take the few form. Endings 11 to 14 override it, so 11, 12, 14,
// 111 and 112 take the many form, as 0 and 5 do.
TEST(Fmt, PluralFormsAndLatencyColours) {
    const QString one = "сервер", few = "сервера", many = "серверов";
    const struct {
        qint64 n;
        const QString &form;
    } plurals[] = {{0, many},  {1, one},  {2, few},  {4, few},   {5, many},   {11, many},  {12, many},
                   {14, many}, {21, one}, {22, few}, {101, one}, {111, many}, {112, many}, {1004, few}};
    for (const auto &p : plurals)
        EXPECT_EQ(Fmt::plural(p.n, one, few, many), p.form) << p.n;

    // The colour bands are green below 90 ms, orange from 90 to 199 and red from 200. A number
    // shows the same whether done or not. An empty or null value reads as no answer in red once
    // done, and as an ellipsis in faint while still waiting.
    const struct {
        QVariant ms;
        bool done;
        const char *text, *colour;
    } pings[] = {
        {0, false, "0 мс", "green"},       {89, true, "89 мс", "green"},
        {90, true, "90 мс", "orange"},     {199, false, "199 мс", "orange"},
        {200, true, "200 мс", "red"},      {QVariant(), true, "нет ответа", "red"},
        {QVariant(), false, "…", "faint"}, {QVariant::fromValue(nullptr), true, "нет ответа", "red"}};
    for (const auto &p : pings) {
        const QVariantMap shown = Fmt::pingText(p.ms, p.done);
        EXPECT_EQ(shown["text"].toString(), QString::fromUtf8(p.text)) << p.ms.toString().toStdString();
        EXPECT_EQ(shown["colour"].toString(), QString::fromLatin1(p.colour));
    }
    Fmt fmt;
    // The second argument true adds the per-second suffix.
    EXPECT_EQ(fmt.bytesText(1023, true), QStringLiteral("1023 Б/с"));
    // 150 × 1024 × 1024 shows as "150 МБ", so the units step by 1024 and a whole value carries no
    // decimals.
    EXPECT_EQ(fmt.bytesText(150.0 * 1024 * 1024, false), QStringLiteral("150 МБ"));
}

// geometryFor keeps the x and y of the given rectangle, even a negative one as in (-20, 5). It
// replaces only the width and height with that view's content size.
TEST(WindowSizer, SizesPerModeKeepTheTopLeftCorner) {
    EXPECT_EQ(WindowSizer::contentSize(WinView::Full), QSize(920, 620));
    EXPECT_EQ(WindowSizer::minimumSize(WinView::Full), QSize(780, 540));
    EXPECT_EQ(WindowSizer::contentSize(WinView::Mini), QSize(260, 290));
    EXPECT_EQ(WindowSizer::minimumSize(WinView::Mini), QSize(240, 240));
    EXPECT_EQ(WindowSizer::geometryFor(QRect(130, 70, 920, 620), WinView::Mini), QRect(130, 70, 260, 290));
    EXPECT_EQ(WindowSizer::geometryFor(QRect(-20, 5, 300, 300), WinView::Full), QRect(-20, 5, 920, 620));

    // apply on a real window sets both the geometry and the minimum size. Going Full to Mini and
    // back restores 920 × 620 at the same corner (100, 80).
    QWindow window;
    window.setGeometry(QRect(100, 80, 920, 620));
    WindowSizer::apply(&window, WinView::Mini, false);
    EXPECT_EQ(window.geometry(), QRect(100, 80, 260, 290));
    EXPECT_EQ(window.minimumSize(), QSize(240, 240));
    WindowSizer::apply(&window, WinView::Full, false);
    EXPECT_EQ(window.geometry(), QRect(100, 80, 920, 620));
    EXPECT_EQ(window.minimumSize(), QSize(780, 540));
}

TEST(TrayIcon, TextsAndPicturePerState) {
    // Error shares Off's line unless the second argument is true, which gives the blocked-internet
    // line. That flag leaves Connecting unchanged.
    EXPECT_EQ(trayStatusLine(State::Connecting), QStringLiteral("Подключаемся…"));
    EXPECT_EQ(trayStatusLine(State::On), QStringLiteral("● Подключено"));
    EXPECT_EQ(trayStatusLine(State::Off), QStringLiteral("○ Не подключено"));
    EXPECT_EQ(trayStatusLine(State::Error), QStringLiteral("○ Не подключено"));
    EXPECT_EQ(trayStatusLine(State::Error, true),
              QStringLiteral("○ Интернет заблокирован — VPN не работает"));
    EXPECT_EQ(trayStatusLine(State::Connecting, true), QStringLiteral("Подключаемся…"));
    EXPECT_EQ(trayDescription(State::On), QStringLiteral("Tessaro: подключено"));
    EXPECT_EQ(trayDescription(State::Connecting), QStringLiteral("Tessaro: подключаемся"));
    EXPECT_EQ(trayDescription(State::Error), QStringLiteral("Tessaro: выключено"));

    // The strongest pixel of each picture: its alpha follows the opacity; connected is the brand blue.
    const auto strongest = [](const QImage &image) {
        // The scan starts from a fully transparent pixel and replaces it only on a strictly higher
        // alpha, so among equal pixels the first in row order wins.
        QRgb best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > qAlpha(best)) best = image.pixel(x, y);
        return best;
    };
    // The expected 34 × 34 is the third argument times the fourth, 17 × 2.
    const QImage on = trayImage(State::On, true, 17, 2);
    EXPECT_EQ(on.size(), QSize(34, 34));
    EXPECT_EQ(strongest(on), kTrayOnColour);
    // Lit Connecting is fully opaque at 255. Off and Error sit near half, about 128, whatever the
    // second argument. Unlit Connecting sits near 0.3, about 77. The tolerance of 3 absorbs
    // rounding.
    const int full = qAlpha(strongest(trayImage(State::Connecting, true)));
    EXPECT_EQ(full, 255);
    EXPECT_NEAR(qAlpha(strongest(trayImage(State::Off, true))), 255 * 0.5, 3);
    EXPECT_NEAR(qAlpha(strongest(trayImage(State::Error, false))), 255 * 0.5, 3);
    EXPECT_NEAR(qAlpha(strongest(trayImage(State::Connecting, false))), 255 * 0.3, 3);
}

TEST(TrayIcon, BlinksOnlyWhileConnecting) {
    MemoryStore store;
    AppModel::Options options;
    options.store = &store;
    options.arguments = {"tessaro", "--demo", "vpn"};
    AppModel model(std::move(options));
    model.bootstrap();
    // The icon state and the tray are both built over the same model, so both must follow one
    // state change.
    TrayIconState icon(model);
    Tray tray(model);
    ASSERT_FALSE(icon.blinking());
    EXPECT_EQ(tray.statusText(), QStringLiteral("○ Не подключено"));

    // The spy is made before the toggle, so every change from the start of connecting is counted.
    QSignalSpy changes(&icon, &TrayIconState::changed);
    model.start(model.toggle()); // demonstration: connecting for 1.5 s, then on
    ASSERT_EQ(model.vpnState(), State::Connecting);
    EXPECT_TRUE(icon.blinking());
    EXPECT_TRUE(icon.lit());
    EXPECT_EQ(tray.statusText(), QStringLiteral("Подключаемся…"));
    // The icon must go dark at least once within 2 s while still connecting. That is the blink,
    // since connecting lasts about 1.5 s here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !icon.lit(); }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.vpnState() == State::On; }, 5000));
    EXPECT_FALSE(icon.blinking());
    EXPECT_TRUE(icon.lit());
    EXPECT_EQ(tray.statusText(), QStringLiteral("● Подключено"));
    // Changes are counted once the state is On. Any tick still scheduled would add to the count
    // during the 700 ms wait.
    const auto afterOn = changes.size();
    QTest::qWait(700);
    EXPECT_EQ(changes.size(), afterOn) << "no ticks after the state left connecting";
    // This model is a plain object rather than a ModelPtr, so it is shut down by hand before it is
    // destroyed.
    model.shutdown();
}

TEST(TrayMenu, FollowsTheModel) {
    MemoryStore store;
    auto model = makeModel(store, {"tessaro", "--demo", "vpn"});
    model->bootstrap();
    Tray tray(*model);
    const QList<QAction *> items = tray.menu().actions();
    QStringList titles;
    // Separators are written as a dash so the whole menu compares as one list: status at index 0,
    // toggle at 1 and the server submenu at 3.
    for (QAction *a : items)
        titles << (a->isSeparator() ? QStringLiteral("—") : a->text());
    EXPECT_EQ(titles, QStringList({"○ Не подключено", "Подключить VPN", "—", "Сервер", "—",
                                   "Telegram без VPN", "—", "Открыть Tessaro", "Выход"}));
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_TRUE(items[1]->isEnabled());
    QMenu *servers = items[3]->menu();
    ASSERT_NE(servers, nullptr);
    // In the "vpn" demo scene the submenu has four entries. The chosen server comes first with a
    // check mark, and the other rows are indented by four spaces, presumably to line up with the
    // mark.
    ASSERT_EQ(servers->actions().size(), 4);
    EXPECT_EQ(servers->actions()[0]->text(), QStringLiteral("✓ ") + model->chosenServerName());
    EXPECT_TRUE(servers->actions()[1]->text().startsWith(QStringLiteral("    ")));
    EXPECT_TRUE(servers->isEnabled());

    // With the "nosub" scene the same positions hold, but the toggle and the server submenu are
    // disabled.
    MemoryStore empty;
    auto nothing = makeModel(empty, {"tessaro", "--demo", "nosub"});
    nothing->bootstrap();
    Tray bare(*nothing);
    EXPECT_FALSE(bare.menu().actions()[1]->isEnabled()) << "no subscription: nothing to connect";
    EXPECT_FALSE(bare.menu().actions()[3]->menu()->isEnabled()) << "no servers";
}

TEST(Commands, TitlesShortcutsAndEnableRules) {
    const struct {
        const char *scene;
        bool toggleEnabled;
        const char *toggleTitle, *viewTitle;
    } cases[] = {
        {"vpn", true, "Подключить VPN", "Свернуть в квадратик"},
        {"lighton", true, "Отключить VPN", "Свернуть в квадратик"},
        {"connecting", false, "Подключить VPN", "Свернуть в квадратик"},
        {"nosub", false, "Подключить VPN", "Свернуть в квадратик"},
        {"mini", true, "Подключить VPN", "Развернуть окно"},
    };
    // Each scene gets a fresh store and model. run("toggle") must return exactly the command's
    // enabled flag, so a disabled command is refused rather than run.
    for (const auto &c : cases) {
        MemoryStore store;
        auto model = makeModel(store, {"tessaro", "--demo", c.scene});
        model->bootstrap();
        AppCommands &commands = AppCommands::of(*model);
        // AppCommands::of hands back the same object for the same model on every call.
        EXPECT_EQ(&commands, &AppCommands::of(*model));
        QHash<QString, AppCommands::Command> byId;
        for (const auto &command : commands.commands())
            byId.insert(command.id, command);
        EXPECT_EQ(byId["toggle"].enabled, c.toggleEnabled) << c.scene;
        EXPECT_EQ(byId["toggle"].title, QString::fromUtf8(c.toggleTitle)) << c.scene;
        EXPECT_EQ(byId["view"].title, QString::fromUtf8(c.viewTitle)) << c.scene;
        EXPECT_EQ(commands.run("toggle"), c.toggleEnabled) << c.scene;
        model->shutdown();
    }

    MemoryStore store;
    auto model = makeModel(store, {"tessaro", "--demo", "vpn"});
    model->bootstrap();
    AppCommands &commands = AppCommands::of(*model);
    // Sequences bound to nothing, such as Ctrl+M or a bare K, resolve to an empty id.
    const struct {
        QKeySequence keys;
        const char *id;
    } shortcuts[] = {{QKeySequence("Ctrl+N"), "addKey"},
                     {QKeySequence("Ctrl+,"), "settings"},
                     {QKeySequence("Ctrl+K"), "toggle"},
                     {QKeySequence("Ctrl+R"), "reload"},
                     {QKeySequence("Ctrl+Shift+M"), "view"},
                     {QKeySequence("Ctrl+1"), "tab.vpn"},
                     {QKeySequence("Ctrl+5"), "tab.account"},
                     {QKeySequence("Ctrl+Q"), "quit"},
                     {QKeySequence("Ctrl+M"), ""},
                     {QKeySequence("K"), ""}};
    for (const auto &s : shortcuts)
        EXPECT_EQ(commands.forShortcut(s.keys), QString::fromLatin1(s.id)) << s.keys.toString().toStdString();
    // Under a dialog (a sheet, or the password prompt's note) only quitting keeps its shortcut.
    const auto underDialog = [&] {
        // Under a dialog, every shortcut except Ctrl+Q must resolve to an empty id.
        for (const auto &s : shortcuts)
            EXPECT_EQ(commands.forShortcut(s.keys), s.keys == QKeySequence("Ctrl+Q") ? "quit" : "")
                << s.keys.toString().toStdString();
    };
    model->setModal(AppModel::ModalSheet{AppModel::Modal::Logout, {}});
    underDialog();
    model->setModal(std::nullopt);
    {
        // The prompt lasts as long as the returned value. When the block ends it is gone, and
        // Ctrl+K resolves to toggle again, as checked below.
        const auto prompt = model->announceAdmin("…");
        underDialog();
    }
    EXPECT_EQ(commands.forShortcut(QKeySequence("Ctrl+K")), QStringLiteral("toggle"));

    // Choosing a tab from the Mini view also brings the window back to Full. The "view" command
    // later switches back to Mini.
    model->setView(WinView::Mini);
    ASSERT_TRUE(commands.run("tab.telegram"));
    EXPECT_EQ(model->view(), WinView::Full);
    EXPECT_EQ(model->tab(), AppModel::Tab::Telegram);
    ASSERT_TRUE(commands.run("settings"));
    EXPECT_EQ(model->tab(), AppModel::Tab::Settings);
    ASSERT_TRUE(commands.run("addKey"));
    EXPECT_EQ(model->modalName(), QStringLiteral("addKey"));
    ASSERT_TRUE(commands.run("view"));
    EXPECT_EQ(model->view(), WinView::Mini);
    QSignalSpy quit(&commands, &AppCommands::quitRequested);
    // run reports success and emits quitRequested once. An unknown id such as "nonsense" returns
    // false.
    ASSERT_TRUE(commands.run("quit"));
    EXPECT_EQ(quit.size(), 1);
    EXPECT_FALSE(commands.run("nonsense"));

    // list() yields maps carrying a title. The site entry names the host of the web origin, which
    // this test program points at 127.0.0.1.
    const QVariantList listed = commands.list();
    QStringList titles;
    for (const auto &item : listed)
        titles << item.toMap()["title"].toString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Написать в поддержку")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Сайт 127.0.0.1")));
    model->shutdown();
}

TEST(QrCode, LevelMEightPixelModulesAndQuietZone) {
    // 19 bytes need version 2 at level M: 25 modules, plus 4 quiet modules on each side.
    const QImage image = qrImage(QStringLiteral("https://example.com"));
    ASSERT_EQ(image.size(), QSize(33 * 8, 33 * 8));
    // Each module is sampled at pixel offset 3 within its 8-pixel square, away from its edges.
    const auto dark = [&](int mx, int my) { return qGray(image.pixel(mx * 8 + 3, my * 8 + 3)) < 128; };
    // Modules 0 to 3 and 29 to 32 are the quiet zone. Rows and columns 0 and 32 are checked on all
    // sides, and column 3, the innermost quiet column, on the left side.
    for (int i = 0; i < 33; ++i)
        EXPECT_FALSE(dark(i, 0) || dark(0, i) || dark(i, 32) || dark(32, i) || dark(3, i)) << i;
    // The three finder patterns: a dark 7 × 7 ring around a light ring and a dark 3 × 3 centre.
    for (const auto &[fx, fy] : {std::pair{4, 4}, std::pair{22, 4}, std::pair{4, 22}}) {
        // A finder starts at module 4 after the quiet zone, or at 22, which is 4 + 25 − 7. Its
        // corners (fx, fy) and (fx+6, fy+6) and its centre (fx+3, fy+3) are dark, while (fx+1,
        // fy+1) and (fx+5, fy+5) fall on the light ring.
        EXPECT_TRUE(dark(fx, fy) && dark(fx + 6, fy + 6) && dark(fx + 3, fy + 3));
        EXPECT_FALSE(dark(fx + 1, fy + 1) || dark(fx + 5, fy + 5));
    }
    // Every module is a solid square: no grey from scaling.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(image.pixel(x, y));
            ASSERT_TRUE(g == 0 || g == 255);
            // x / 8 * 8 rounds down to the module's first pixel, for example 13 to 8. Every pixel
            // must equal that first pixel.
            ASSERT_EQ(g, qGray(image.pixel(x / 8 * 8, y / 8 * 8)));
        }

    QrImageProvider provider;
    QSize size;
    // The link's spaces, "%41", "#" and Cyrillic exercise imageId before the QR is drawn.
    const QString link = QStringLiteral("vless://id@192.0.2.1:443?type=tcp#Сервер %41 #2");
    const QImage big = provider.requestImage(imageId(link), &size, QSize(1000, 1000));
    EXPECT_EQ(size, big.size());
    // The provider scales by a whole number of pixels per module. It lands within one module count
    // of the requested 1000, and scaling back to the base size gives the base image exactly.
    EXPECT_EQ(big.width() % (qrImage(link).width() / 8), 0);
    EXPECT_GE(big.width(), 1000 - qrImage(link).width() / 8);
    EXPECT_EQ(big.scaled(qrImage(link).size()), qrImage(link));
}

TEST(ImageId, CarriesAnyTextUnchanged) {
    for (const QString &text : {QStringLiteral("vless://a@b:1?x=%20&y=#Имя / ?#"), QStringLiteral(""),
                                QStringLiteral("/usr/share/icons/hicolor/48x48/apps/a b.png")}) {
        const QString id = imageId(text);
        // The id holds none of '/', '#', '?' or '%', and fromImageId restores the text, including
        // the empty string.
        EXPECT_FALSE(id.contains('/') || id.contains('#') || id.contains('?') || id.contains('%'));
        EXPECT_EQ(fromImageId(id), text);
    }
}

TEST(SingleInstance, LaterStartsHandOverTheirArguments) {
    // The name lies under XDG_RUNTIME_DIR. Before any server listens, forwarding fails and
    // appIsRunning is false.
    ASSERT_TRUE(appSocketName().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + '/'));
    EXPECT_FALSE(forwardToRunning({"tessaro://connect"})) << "nobody listens yet";
    EXPECT_FALSE(appIsRunning());

    // A leftover of a crashed run is taken over.
    QFile stale(appSocketName());
    // An ordinary file at the socket path stands in for a crashed run's leftover. listen must
    // still succeed over it.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    InstanceServer server;
    ASSERT_TRUE(server.listen());
    // The socket must grant no read or write to the group or to others.
    EXPECT_EQ(QFile::permissions(appSocketName()) &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    QSignalSpy received(&server, &InstanceServer::received);
    EXPECT_TRUE(appIsRunning()) << "tessaroctl sees the running application";

    for (const QStringList &arguments :
         {QStringList{"tessaro://connect"}, QStringList{}, QStringList{"--tray", "Имя с пробелом"}}) {
        // Forwarding runs on a worker thread because the server answers from this thread's event
        // loop, which qWaitFor keeps spinning. Each list, even an empty one or one with spaces,
        // must arrive unchanged.
        QFuture<bool> forwarded = QtConcurrent::run([arguments] { return forwardToRunning(arguments); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return forwarded.isFinished(); }, 5000));
        EXPECT_TRUE(forwarded.result());
        EXPECT_EQ(received.takeFirst().at(0).toStringList(), arguments);
    }

    // Junk from a stranger on the socket is dropped.
    QLocalSocket junk;
    junk.connectToServer(appSocketName());
    ASSERT_TRUE(junk.waitForConnected(1000));
    // A JSON object where a list is expected must produce no received signal.
    junk.write("{\"not\":\"a list\"}\n");
    junk.flush();
    QTest::qWait(300);
    EXPECT_TRUE(received.isEmpty());
}

namespace {

// Sets the variables for the scope of the guard; a null value unsets.
auto withEnv(std::initializer_list<std::pair<const char *, QByteArray>> values) {
    // The old values are saved first. qgetenv gives a null array for an unset variable, so
    // restoring unsets it again.
    std::vector<std::pair<const char *, QByteArray>> saved;
    for (const auto &[name, value] : values) {
        saved.emplace_back(name, qgetenv(name));
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // The guard holds its own copy of the saved values, so it can restore them after withEnv has
    // returned.
    return qScopeGuard([saved] {
        for (const auto &[name, value] : saved)
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
    });
}

} // namespace

TEST(SingleInstance, WithoutARuntimeFolderTheSocketIsInAFolderOfTheUsersOwn) {
    QTemporaryDir tmp;
    // With XDG_RUNTIME_DIR unset, the socket folder is $TMPDIR/tessaro-<uid>. It must be a real
    // directory with mode 0700.
    const auto env = withEnv({{"XDG_RUNTIME_DIR", QByteArray()}, {"TMPDIR", QFile::encodeName(tmp.path())}});
    const QString folder = tmp.path() + QStringLiteral("/tessaro-%1").arg(::getuid());
    EXPECT_EQ(QFileInfo(appSocketName()).path(), folder);
    struct stat st {};
    // lstat does not follow links, so a symbolic link here would fail the S_ISDIR check.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder anyone else could have prepared is not used: a link, or one open to others.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir(tmp.path()).mkdir("elsewhere"));
    // The folder is replaced by a link to another directory, and appSocketName must then give an
    // empty name.
    ASSERT_TRUE(QFile::link(tmp.path() + "/elsewhere", folder));
    EXPECT_EQ(appSocketName(), QString());
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
    // chmod repeats the mode because mkdir's mode is narrowed by the umask. With 0755 the name is
    // empty, forwarding fails and listen fails.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(appSocketName(), QString());
    EXPECT_FALSE(forwardToRunning({"tessaro://connect"}));
    InstanceServer server;
    EXPECT_FALSE(server.listen());
}

TEST(SingleInstance, AnotherUsersSocketGetsNoArguments) {
    // The child drops to uid and gid 65534, binds the socket itself in a world-writable runtime
    // folder and relays all it hears. The parent expects forwarding to refuse and nothing to reach
    // the child.
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    QTemporaryDir runtime;
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0777), 0);
    const auto env = withEnv({{"XDG_RUNTIME_DIR", QFile::encodeName(runtime.path())}});
    const QByteArray path = QFile::encodeName(appSocketName());

    // "ready" signals that the child listens. "heard" carries every byte the child receives.
    int ready[2], heard[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(heard), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid a non-root process can no longer change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // strncpy stops one byte short of the buffer's end, so the last byte stays zero from the
        // value-initialised addr.
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0)
            ::_exit(1);
        ::chmod(path.constData(), 0777);
        (void)!::write(ready[1], "r", 1);
        // The child never returns. It serves connections until the parent kills it.
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            char buffer[256];
            ssize_t n;
            while ((n = ::recv(c, buffer, sizeof buffer, 0)) > 0)
                (void)!::write(heard[1], buffer, size_t(n));
            ::close(c);
        }
    }
    ::close(heard[1]);
    char c;
    // Waiting for the byte on "ready" makes sure forwarding runs only after the child is
    // listening.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // The argument carries a code. None of it may reach a socket owned by another user.
    EXPECT_FALSE(forwardToRunning({"tessaro://connect?code=secret"}));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    QByteArray received;
    char buffer[256];
    // The loop ends at end of file. That comes because the parent closed its own write end of
    // "heard" and the killed child holds none.
    for (ssize_t n; (n = ::read(heard[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, n);
    EXPECT_EQ(received, QByteArray());
    for (int fd : {ready[0], ready[1], heard[0]})
        ::close(fd);
}
