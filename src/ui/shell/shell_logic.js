.pragma library
// The shell's texts and tables that can be wrong, as pure functions.

// The sidebar's navigation, in order; the account tab is reached through the account entry.
var navigation = [
    { tab: "vpn", title: "Подключение", icon: "power", pill: "" },
    { tab: "subs", title: "Подписки", icon: "crown", pill: "" },
    { tab: "telegram", title: "Telegram", icon: "telegram", pill: "Бесплатно" },
    { tab: "settings", title: "Настройки", icon: "settings", pill: "" },
];

// The file of each page in the module, by tab, and of the other views the shell hosts by name.
var views = {
    vpn: "vpn/VpnPage.qml",
    subs: "pages/SubsPage.qml",
    telegram: "pages/TelegramPage.qml",
    settings: "pages/SettingsPage.qml",
    account: "pages/AccountPage.qml",
    intro: "intro/IntroView.qml",
    dial: "vpn/Dial.qml",
    modals: "modals/ModalsModifier.qml",
};

// The mini view's status line; `state` is the shown state (off without a subscription).
function miniStatus(state, hasSub) {
    switch (state) {
    case "connecting": return "Подключаемся…";
    case "on": return "Подключено";
    case "error": return "Ошибка";
    default: return hasSub ? "Выключено" : "Нет подписки";
    }
}

// The traffic box rows; `bytesText(n, perSecond)` writes an amount.
function trafficRows(down, up, total, bytesText) {
    return [
        { icon: "arrowDown", label: "Загрузка", value: bytesText(down, true) },
        { icon: "arrowUp", label: "Отдача", value: bytesText(up, true) },
        { icon: "", label: "Всего", value: bytesText(total, false) },
    ];
}

// The update bar's status line.
function updateStatus(status, version) {
    return status !== "" ? status : "Доступна новая версия " + version;
}

// The menu of the sidebar button: the commands grouped by menu, in order; `divided` marks the first
// item of each group after the first, and an item whose command asks for a line above it.
function menuEntries(commands) {
    var out = [];
    var menu = null;
    for (var i = 0; i < commands.length; ++i) {
        var c = commands[i];
        out.push({ id: c.id, title: c.title, shortcut: c.shortcut || "", enabled: c.enabled !== false,
                   divided: out.length > 0 && (c.menu !== menu || c.separatorBefore === true) });
        menu = c.menu;
    }
    return out;
}

// The shortcut of the command `id` as shown ("" when it has none).
function shortcutOf(commands, id) {
    for (var i = 0; i < commands.length; ++i)
        if (commands[i].id === id)
            return commands[i].shortcut || "";
    return "";
}
