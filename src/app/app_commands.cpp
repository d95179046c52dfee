/*
 * Builds the application's command table afresh from the AppModel state on each call and hands it
 * out as a list of maps. It also turns a key sequence into a command id and runs a command by id
 * through model methods. One AppCommands lives per model, found or created by of() as the model's
 * direct child. It emits changed when the VPN state, subscriptions or view change, so menus can
 * rebuild the list.
 */
#include "app_commands.h"

#include "links.h"

namespace tessaro {

using State = AppModel::VpnState;
using Tab = AppModel::Tab;

namespace {

struct TabCommand {
    const char *id;
    const char *title;
    Tab tab;
};
// Order matters: each tab's position gives its shortcut, from Ctrl+1 for the VPN tab through
// Ctrl+5 for the account tab.
const TabCommand kTabs[] = {{"tab.vpn", "Подключение", Tab::Vpn},
                            {"tab.subs", "Подписки", Tab::Subs},
                            {"tab.telegram", "Telegram", Tab::Telegram},
                            {"tab.settings", "Настройки", Tab::Settings},
                            {"tab.account", "Аккаунт", Tab::Account}};

} // namespace

AppCommands::AppCommands(AppModel &model, QObject *parent)
    : QObject(parent)
    , model_(model) {
    for (auto signal : {&AppModel::vpnStateChanged, &AppModel::subsChanged, &AppModel::viewChanged})
        QObject::connect(&model_, signal, this, &AppCommands::changed);
}

// Returns the existing direct child if there is one; otherwise the new instance is parented to the
// model, which then owns and deletes it.
AppCommands &AppCommands::of(AppModel &model) {
    if (auto *existing = model.findChild<AppCommands *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new AppCommands(model, &model);
}

QList<AppCommands::Command> AppCommands::commands() const {
    const bool on = model_.vpnState() == State::On;
    // Toggling is disabled while connecting or when there is no current subscription. The fifth
    // and sixth Command fields are enabled and separatorBefore, as list() maps them.
    const bool canToggle = model_.vpnState() != State::Connecting && model_.currentSub().has_value();
    const bool mini = model_.view() == AppModel::WinView::Mini;
    QList<Command> list = {
        {"settings", "Tessaro", "Настройки…", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"quit", "Tessaro", "Выход", QKeySequence(Qt::CTRL | Qt::Key_Q), true, true},
        {"addKey", "Файл", "Добавить по ключу…", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"toggle", "VPN", on ? "Отключить VPN" : "Подключить VPN", QKeySequence(Qt::CTRL | Qt::Key_K),
         canToggle},
        {"reload", "VPN", "Обновить список серверов", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"view", "VPN", mini ? "Развернуть окно" : "Свернуть в квадратик",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), true, true},
    };
    int digit = 0;
    for (const auto &tab : kTabs)
        list << Command{QString::fromLatin1(tab.id), QStringLiteral("Вид"), QString::fromUtf8(tab.title),
                        QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + digit++))};
    list << Command{"support", "Помощь", "Написать в поддержку", {}};
    list << Command{"site", "Помощь", QStringLiteral("Сайт ") + links::siteHost(), {}};
    return list;
}

QVariantList AppCommands::list() const {
    QVariantList out;
    for (const auto &c : commands())
        out << QVariantMap{
            {"id", c.id},           {"menu", c.menu},
            {"title", c.title},     {"shortcut", c.shortcut.toString(QKeySequence::NativeText)},
            {"enabled", c.enabled}, {"separatorBefore", c.separatorBefore}};
    return out;
}

// The first exact match wins. While a modal sheet or admin prompt is open, only quit gets through
// and any other match yields an empty id. Entries without a shortcut are skipped, and the enabled
// check is left to run().
QString AppCommands::forShortcut(const QKeySequence &keys) const {
    const bool dialog = model_.modal().has_value() || !model_.adminPrompt().isEmpty();
    for (const auto &c : commands())
        if (!c.shortcut.isEmpty() && c.shortcut.matches(keys) == QKeySequence::ExactMatch)
            return !dialog || c.id == QLatin1String("quit") ? c.id : QString();
    return {};
}

// Rebuilds the table so enabled reflects the current state. An unknown or disabled id returns
// false with nothing done, and every other id returns true, tab ids included.
bool AppCommands::run(const QString &id) {
    const auto all = commands();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Command &c) { return c.id == id; });
    if (it == all.end() || !it->enabled) return false;
    if (id == QLatin1String("settings")) {
        model_.setView(AppModel::WinView::Full);
        model_.setTab(Tab::Settings);
    } else if (id == QLatin1String("quit")) {
        emit quitRequested();
    } else if (id == QLatin1String("addKey")) {
        model_.setModal(AppModel::ModalSheet{AppModel::Modal::AddKey, {}});
    } else if (id == QLatin1String("toggle")) {
        model_.start(model_.toggle());
    } else if (id == QLatin1String("reload")) {
        model_.loadServers(true);
    } else if (id == QLatin1String("view")) {
        model_.setView(model_.view() == AppModel::WinView::Mini ? AppModel::WinView::Full
                                                                : AppModel::WinView::Mini);
    } else if (id == QLatin1String("support")) {
        model_.openLink(links::support());
    } else if (id == QLatin1String("site")) {
        model_.openLink(links::site());
    } else {
        for (const auto &tab : kTabs)
            if (id == QLatin1String(tab.id)) {
                model_.setView(AppModel::WinView::Full);
                model_.setTab(tab.tab);
            }
    }
    return true;
}

} // namespace tessaro
