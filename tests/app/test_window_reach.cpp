// The window as a keyboard user and a screen reader reach it, on demonstration scenes: the menu's
// commands, what the accessibility tree holds (only what is drawn, where it is drawn, and only the
// dialog while one is open), the Tab order with its focus ring, and which shortcuts act under a dialog.

#include "a11y.h"
#include "app_env.h"

#include "app/application.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>

#include <QtQml/qqmlextensionplugin.h>
// Imports the statically linked QML plugin so its module's types are registered when the
// Application loads the interface.
Q_IMPORT_QML_PLUGIN(TessaroPlugin)

using namespace tessaro;
using namespace tessaro::testing;
using State = AppModel::VpnState;

namespace {

// What the interface's QML reported while a run was alive (errors and warnings name its files).
QStringList qmlReports;
// Keeps only messages naming a file of the interface's QML under its qrc path. It does not call
// the previous handler, so every other message is swallowed while it is installed.
void noteQmlReport(QtMsgType, const QMessageLogContext &, const QString &message) {
    if (message.contains(QLatin1String("qrc:/qt/qml/Tessaro/"))) qmlReports << message;
}

// The program on one demonstration scene, its window shown and focused.
struct WindowRun {
    // The model is built over the store and the Application over the model, with the same command
    // line. The member order below makes these initialisers run in that order.
    explicit WindowRun(const char *scene)
        : model(makeModel(store, {"tessaro", "--demo", scene}))
        , application(*model, {"tessaro", "--demo", scene}) {
        // Nothing left on the clipboard by an earlier run reaches this one.
        QGuiApplication::clipboard()->clear();
        // Reports are cleared before the handler is installed, so only this run's reports are
        // kept.
        qmlReports.clear();
        previousHandler = qInstallMessageHandler(noteQmlReport);
        // started is false if start fails, no window exists or it is never exposed; activation is
        // attempted only after all three succeed. Tests assert on started before touching the
        // window.
        started =
            application.start() && application.window() && QTest::qWaitForWindowExposed(application.window());
        if (started) {
            application.window()->requestActivate();
            started = QTest::qWaitForWindowActive(application.window());
        }
        QTest::qWait(100); // the first layout and the tabs' lazily made pages
    }
    // Only the handler is restored; qmlReports keeps its content until the next run clears it.
    ~WindowRun() { qInstallMessageHandler(previousHandler); }
    QQuickWindow *window() const { return application.window(); }

    MemoryStore store;
    ModelPtr model;
    Application application;
    bool started = false;
    QtMessageHandler previousHandler = nullptr;
};

// Every node of the window's accessibility tree, hidden ones included.
QList<QAccessibleInterface *> allNodes(QQuickWindow *window) {
    // Turning accessibility on makes queryAccessibleInterface build interfaces for the Quick
    // items.
    QAccessible::setActive(true);
    QList<QAccessibleInterface *> out;
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(window)};
    // The walk is breadth-first from the window. Null or invalid nodes are dropped and their
    // children never visited, while hidden nodes are kept.
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeFirst();
        if (!node || !node->isValid()) continue;
        out << node;
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    return out;
}

QString describe(QAccessibleInterface *node) {
    // The role is printed as its number next to the quoted name, for failure messages.
    return QStringLiteral("%1 \"%2\"").arg(int(node->role())).arg(node->text(QAccessible::Name));
}

// Hidden nodes count too, because allNodes does not filter them.
QStringList namesOf(QQuickWindow *window, QAccessible::Role role) {
    QStringList names;
    for (auto *node : allNodes(window))
        if (node->role() == role) names << node->text(QAccessible::Name);
    return names;
}

// The accessible name of the item with keyboard focus ("" when none or unnamed).
QString focusedName(QQuickWindow *window) {
    // With no focused item or no interface for it, the name is empty, just like an unnamed
    // control.
    QQuickItem *item = window->activeFocusItem();
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

bool focusRingShown(QQuickWindow *window) {
    QQuickItem *item = window->activeFocusItem();
    // findChild searches the focused item's descendants recursively for an item named "focusRing";
    // the ring must also be visible.
    auto *ring = item ? item->findChild<QQuickItem *>(QStringLiteral("focusRing")) : nullptr;
    return ring && ring->isVisible();
}

// The names focus visits pressing Tab from the current focus, until it comes back round (at most
// `limit` presses).
QStringList tabOrder(QQuickWindow *window, int limit = 60) {
    QStringList order;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        const QString name = focusedName(window);
        if (!order.isEmpty() && name == order.first()) break;
        order << name;
    }
    return order;
}

// Whether `wanted` appears in `list` in that order (other entries may lie between).
bool inOrder(const QStringList &list, const QStringList &wanted) {
    // Each name is searched from just past the previous match. With [A, B, C], wanting [A, C]
    // finds A at 0 and C at 2; wanting [C, A] finds C at 2 and then no A from 3.
    qsizetype at = 0;
    for (const auto &name : wanted) {
        at = list.indexOf(name, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

} // namespace

TEST(WindowReach, MenuListsTheCommandsAndTheyAct) {
    WindowRun run("vpn");
    ASSERT_TRUE(run.started);
    // Opening the menu is what puts its items into the tree; awaitAccessible waits for one of them
    // to appear.
    ASSERT_TRUE(pressButton(run.window(), QStringLiteral("Меню")));
    QAccessibleInterface *collapse =
        awaitAccessible(run.window(), QAccessible::MenuItem, QStringLiteral("Свернуть в квадратик"));
    ASSERT_NE(collapse, nullptr);
    const QStringList items = namesOf(run.window(), QAccessible::MenuItem);
    for (const char *title :
         {"Настройки…", "Выход", "Добавить по ключу…", "Подключить VPN", "Обновить список серверов",
          "Свернуть в квадратик", "Аккаунт", "Написать в поддержку", "Сайт 127.0.0.1"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(title)))
            << title << ": " << items.join('|').toStdString();
    // One item per command: the menu neither drops nor duplicates any.
    EXPECT_EQ(items.size(), AppCommands::of(*run.model).commands().size());
    for (auto *node : allNodes(run.window())) {
        if (node->role() == QAccessible::MenuItem) {
            EXPECT_FALSE(node->rect().isEmpty()) << describe(node).toStdString();
        }
    }

    // The item is pressed through the accessibility action, as a screen reader would.
    collapse->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.model->view() == AppModel::WinView::Mini; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return namesOf(run.window(), QAccessible::MenuItem).isEmpty(); }, 5000))
        << "choosing closes the menu";
    EXPECT_EQ(run.model->view(), AppModel::WinView::Mini) << "the command ran once";
    // Returns to the Full view before the tooltip check, which looks for a button shown there.
    run.model->setView(AppModel::WinView::Full);

    // The shortcut shown in a tooltip is this system's.
    EXPECT_NE(findAccessible(run.window(), QAccessible::Button,
                             QStringLiteral("Свернуть в квадратик (Ctrl+Shift+M)")),
              nullptr);
}

// What the missing cores, the firewall guard and mixed subscriptions add to the window is announced
// by the names it shows.
TEST(WindowReach, NewStatesAreAnnouncedByName) {
    struct Case {
        const char *scene;
        QAccessible::Role role;
        QString name;
    };
    const Case cases[] = {
        {"nocores", QAccessible::Button, QStringLiteral("Подробнее")},
        {"blocked", QAccessible::StaticText, QStringLiteral("Интернет заблокирован — VPN не работает")},
        {"mixed", QAccessible::StaticText, QStringLiteral("1 сервер пропущен: hysteria2 не поддерживается")},
    };
    // Each run is destroyed at the end of its iteration, before the next scene starts.
    for (const Case &c : cases) {
        WindowRun run(c.scene);
        ASSERT_TRUE(run.started) << c.scene;
        const QStringList names = namesOf(run.window(), c.role);
        EXPECT_TRUE(names.contains(c.name)) << c.scene << ": " << names.join(" | ").toStdString();
    }
    WindowRun settings("blockedsettings");
    ASSERT_TRUE(settings.started);
    bool found = false;
    // Matched by prefix, because the setting's name carries more text after these words.
    for (auto *node : allNodes(settings.window()))
        found =
            found || node->text(QAccessible::Name).startsWith(QStringLiteral("Блокировать интернет без VPN"));
    EXPECT_TRUE(found) << "the guard's setting";
}

TEST(WindowReach, TreeHoldsWhatIsDrawnWhereItIsDrawn) {
    for (const char *scene : {"vpn", "error", "nosub", "bothsubs", "telegram", "settings", "account", "mini",
                              "nocores", "blocked", "mixed"}) {
        WindowRun run(scene);
        ASSERT_TRUE(run.started) << scene;
        EXPECT_TRUE(qmlReports.isEmpty()) << scene << ": " << qmlReports.join('\n').toStdString();
        // Accessible rects are in screen coordinates, so the window's frame is mapped to global
        // coordinates before comparison.
        const QRect frame(run.window()->mapToGlobal(QPoint(0, 0)), run.window()->size());
        const bool scrolls = std::string(scene) == "settings" || std::string(scene) == "account";
        QList<QRect> tabs;
        for (auto *node : allNodes(run.window())) {
            const auto what = std::string(scene) + ": " + describe(node).toStdString();
            EXPECT_FALSE(node->state().invisible) << what;
            if (node->role() == QAccessible::Window) continue;
            EXPECT_FALSE(node->rect().isEmpty()) << what;
            // Pages that scroll hold rows below the fold; the others show all they hold.
            if (!scrolls) {
                EXPECT_TRUE(frame.contains(node->rect())) << what;
            }
            // A tab whose right edge lies within 250 pixels of the window's left edge counts as
            // the sidebar's.
            const bool inSidebar = node->rect().right() < frame.left() + 250;
            if (node->role() == QAccessible::PageTab && inSidebar) tabs << node->rect();
        }
        // The sidebar's tabs: one row each, one under the other.
        if (std::string(scene) == "mini") continue;
        // The Mini scene is skipped above because it has no sidebar; every other scene must show
        // four sidebar tabs.
        ASSERT_EQ(tabs.size(), 4) << scene;
        // Tabs are compared in tree order, so the tree must list them top to bottom for each top
        // to start at or below the previous bottom.
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            EXPECT_LE(tabs[i].height(), 40) << scene << " tab " << i;
            if (i > 0) {
                EXPECT_GE(tabs[i].top(), tabs[i - 1].bottom()) << scene << " tab " << i;
            }
        }
    }
    // What is not shown is not there at all: the helper button outside helper faults, the failed
    // list's hint, the error line outside the error state.
    WindowRun error("error");
    ASSERT_TRUE(error.started);
    // In the error scene, support is offered but not the helper, the error text is announced, and
    // the failed list's hint is not.
    const QStringList names = namesOf(error.window(), QAccessible::Button);
    EXPECT_TRUE(names.contains(QStringLiteral("Написать в поддержку")));
    EXPECT_FALSE(names.contains(QStringLiteral("Установить помощника")));
    const QStringList texts = namesOf(error.window(), QAccessible::StaticText);
    EXPECT_TRUE(texts.contains(error.model->vpnError()));
    EXPECT_FALSE(texts.contains(QStringLiteral("Не удалось загрузить серверы — нажмите ⟳")));
    WindowRun vpn("vpn");
    ASSERT_TRUE(vpn.started);
    // Outside the error state, the model's error text is not in the tree.
    EXPECT_FALSE(namesOf(vpn.window(), QAccessible::StaticText).contains(vpn.model->vpnError()));
}

TEST(WindowReach, OpenDialogIsAllThatIsAnnounced) {
    WindowRun run("vpn");
    ASSERT_TRUE(run.started);
    ASSERT_NE(findAccessible(run.window(), QAccessible::Button, QStringLiteral("Подключить VPN")), nullptr);
    // Ctrl+N opens the add-key dialog; the wait then gives it time before names and geometry are
    // compared.
    QTest::keyClick(run.window(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(awaitAccessible(run.window(), QAccessible::Dialog, QString()), nullptr);
    QTest::qWait(300);

    // Everything announced lies in the dialog: its heading, field and buttons, nothing of the page.
    EXPECT_EQ(namesOf(run.window(), QAccessible::Button),
              QStringList({"Вставить из буфера", "Отмена", "Добавить"}));
    EXPECT_TRUE(namesOf(run.window(), QAccessible::PageTab).isEmpty());
    const QRect dialog = findAccessible(run.window(), QAccessible::Dialog, QString())->rect();
    for (auto *node : allNodes(run.window())) {
        if (node->role() != QAccessible::Window) {
            // Every node but the window must lie within the dialog's rect.
            EXPECT_TRUE(dialog.contains(node->rect())) << describe(node).toStdString();
        }
    }

    // Closing with Escape brings back the page's connect button and all four tabs.
    QTest::keyClick(run.window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.model->modal(); }, 5000));
    EXPECT_NE(awaitAccessible(run.window(), QAccessible::Button, QStringLiteral("Подключить VPN")), nullptr);
    EXPECT_EQ(namesOf(run.window(), QAccessible::PageTab).size(), 4);
}

TEST(WindowReach, TabVisitsTheVpnPageInReadingOrderWithARing) {
    WindowRun run("vpn");
    ASSERT_TRUE(run.started);
    // The first stop is whatever follows the initial focus; inOrder lets other stops lie between
    // the listed ones.
    const QStringList order = tabOrder(run.window());
    EXPECT_TRUE(
        inOrder(order, {"Закрыть", "Меню", "Свернуть в квадратик (Ctrl+Shift+M)", "Подключение", "Подписки",
                        "Telegram", "Настройки", "Добавить", "Подключить VPN", "Весь компьютер", "Tessaro"}))
        << order.join('|').toStdString();
    EXPECT_FALSE(order.contains(QString())) << "every stop is named: " << order.join('|').toStdString();
    // removeDuplicates works on a copy and returns how many entries it removed, so zero means no
    // control is visited twice.
    EXPECT_EQ(QStringList(order).removeDuplicates(), 0) << "one stop per control";

    // Each stop shows the ring; Space and Enter press.
    while (focusedName(run.window()) != QStringLiteral("Подключить VPN"))
        QTest::keyClick(run.window(), Qt::Key_Tab);
    EXPECT_TRUE(focusRingShown(run.window()));
    // Space on the connect button starts the connection; up to ten seconds are allowed for it to
    // reach On.
    QTest::keyClick(run.window(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.model->vpnState() == State::On; }, 10000));
    // Backtab walks the same order backwards until the Subs tab has focus.
    while (focusedName(run.window()) != QStringLiteral("Подписки"))
        QTest::keyClick(run.window(), Qt::Key_Backtab);
    EXPECT_TRUE(focusRingShown(run.window()));
    QTest::keyClick(run.window(), Qt::Key_Return);
    EXPECT_EQ(run.model->tab(), AppModel::Tab::Subs);
}

TEST(WindowReach, AddKeySheetTabsBetweenItsFieldAndButtons) {
    WindowRun run("vpn");
    ASSERT_TRUE(run.started);
    // The sheet is opened through the model, and focus is expected to move into its field by
    // itself.
    run.model->setModal(AppModel::ModalSheet{AppModel::Modal::AddKey, {}});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return focusedName(run.window()) == QStringLiteral("Ключ или ссылка"); }, 5000));
    auto *field = run.window()->activeFocusItem();
    // The typed letters go into the field, which the text check after the Tab round confirms.
    QTest::keyClick(run.window(), Qt::Key_A);
    QTest::keyClick(run.window(), Qt::Key_B);
    // With limit 8, Tab visits the three buttons and the field, then stops when the first button
    // comes back. Focus is therefore left on "Вставить из буфера", which is why the first Backtab
    // below lands on the field.
    EXPECT_EQ(tabOrder(run.window(), 8),
              QStringList({"Вставить из буфера", "Отмена", "Добавить", "Ключ или ссылка"}))
        << "the sheet keeps the focus to itself";
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("ab"));
    // Round again, backwards: from the first button to the field, and on to the last button.
    QTest::keyClick(run.window(), Qt::Key_Backtab);
    EXPECT_EQ(focusedName(run.window()), QStringLiteral("Ключ или ссылка"));
    QTest::keyClick(run.window(), Qt::Key_Backtab);
    EXPECT_EQ(focusedName(run.window()), QStringLiteral("Добавить"));
    EXPECT_TRUE(focusRingShown(run.window()));
    QTest::keyClick(run.window(), Qt::Key_Tab);
    ASSERT_EQ(run.window()->activeFocusItem(), field);
    // Ctrl+Tab does not move focus but inserts a tab character after "ab".
    QTest::keyClick(run.window(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("ab\t")) << "Ctrl+Tab types a tab";

    // Two Tabs from the field pass the paste button and reach Cancel.
    QTest::keyClick(run.window(), Qt::Key_Tab);
    QTest::keyClick(run.window(), Qt::Key_Tab);
    ASSERT_EQ(focusedName(run.window()), QStringLiteral("Отмена"));
    QTest::keyClick(run.window(), Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !run.model->modal(); }, 5000));
}

TEST(WindowReach, OnlyEscapeAndQuitActUnderADialog) {
    WindowRun run("vpn");
    ASSERT_TRUE(run.started);
    // A sheet is open behind the logout dialog, so Escape below can show which of the two it
    // closes.
    run.model->setSheetOpen(true);
    run.model->setModal(AppModel::ModalSheet{AppModel::Modal::Logout, {}});
    ASSERT_NE(awaitAccessible(run.window(), QAccessible::Button, QStringLiteral("Выйти")), nullptr);

    QSignalSpy quit(&run.application.commands(), &AppCommands::quitRequested);
    // These shortcuts are sent under the dialog. The checks that follow expect none of them to
    // change the connection, tab, view or sheet.
    for (const auto &keys :
         {QKeyCombination(Qt::ControlModifier, Qt::Key_K), QKeyCombination(Qt::ControlModifier, Qt::Key_2),
          QKeyCombination(Qt::ControlModifier, Qt::Key_N),
          QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_M)})
        QTest::keyClick(run.window(), keys.key(), keys.keyboardModifiers());
    // Gives any queued effect of the keys time to show before the state is read.
    QTest::qWait(200);
    EXPECT_EQ(run.model->vpnState(), State::Off);
    EXPECT_EQ(run.model->tab(), AppModel::Tab::Vpn);
    EXPECT_EQ(run.model->view(), AppModel::WinView::Full);
    EXPECT_EQ(run.model->modalName(), QStringLiteral("logout"));

    // Escape closes the dialog, not the server list behind it.
    QTest::keyClick(run.window(), Qt::Key_Escape);
    EXPECT_FALSE(run.model->modal().has_value());
    EXPECT_TRUE(run.model->sheetOpen());
    // With only the sheet open, Ctrl+Q emits quitRequested once.
    QTest::keyClick(run.window(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.size(), 1);

    run.model->setModal(AppModel::ModalSheet{AppModel::Modal::Logout, {}});
    QTest::keyClick(run.window(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.size(), 2) << "quitting stays at hand under a dialog";
    // With the dialog gone but the sheet still open, Ctrl+K acts again, so it is the dialog that
    // holds the other shortcuts back.
    run.model->setModal(std::nullopt);
    QTest::keyClick(run.window(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.model->vpnState() != State::Off; }, 5000));
}

TEST(WindowReach, UpdateBarKeepsClearOfThePageAndTheToast) {
    WindowRun run("vpn");
    ASSERT_TRUE(run.started);
    // An update and a toast are raised together, so the bar and the toast must share the bottom of
    // the window.
    run.model->setUpdate(UpdateInfo{QStringLiteral("9.9.9"), QStringLiteral("http://127.0.0.1:9/a.zip"), {}});
    run.model->toast(QStringLiteral("Не получилось обновить"));
    QAccessibleInterface *bar = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bar = findAccessible(run.window(), QAccessible::Button, QStringLiteral("Обновить"));
            return bar != nullptr;
        },
        5000));
    QTest::qWait(400); // the toast's slide
    EXPECT_NE(
        findAccessible(run.window(), QAccessible::StaticText, QStringLiteral("Доступна новая версия 9.9.9")),
        nullptr);
    QAccessibleInterface *strip =
        findAccessible(run.window(), QAccessible::StatusBar, QStringLiteral("Обновление Tessaro"));
    ASSERT_NE(strip, nullptr);
    // Rects are in screen coordinates, where a smaller y lies higher. Each comparison below places
    // the other element's bottom above the bar's top.
    const int barTop = strip->rect().top();
    QAccessibleInterface *row =
        findAccessible(run.window(), QAccessible::Button, run.model->chosenServerName());
    ASSERT_NE(row, nullptr);
    EXPECT_LT(row->rect().bottom(), barTop) << "the collapsed server row sits above the bar";
    QAccessibleInterface *toast =
        findAccessible(run.window(), QAccessible::AlertMessage, QStringLiteral("Не получилось обновить"));
    ASSERT_NE(toast, nullptr);
    EXPECT_LT(toast->rect().bottom(), barTop) << "the toast rises above the bar";
}
