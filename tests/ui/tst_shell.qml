import QtQuick
import QtTest
import Tessaro
import Tessaro.Model
import "qrc:/qt/qml/Tessaro/shell/shell_logic.js" as Logic

TestCase {
    id: testCase
    name: "Shell"
    when: windowShown
    width: 400
    height: 300

    Component { id: trafficComponent; TrafficBox { width: 230 } }
    Component { id: namedComponent; NamedView { width: 200; height: 100 } }
    Component { id: wavesComponent; Waves { width: 200; height: 100 } }
    Component { id: toastComponent; Toast {} }
    Component { id: menuComponent; AppMenuButton {} }
    Component { id: windowButtonsComponent; WindowButtons { x: 20; y: 20 } }

    function cleanup() {
        AppModel.lowPower = false;
        AppModel.view = AppModel.Full;
    }

    function test_mini_status_data() {
        return [
            { tag: "connecting", state: "connecting", hasSub: true, text: "Подключаемся…" },
            { tag: "on", state: "on", hasSub: true, text: "Подключено" },
            { tag: "error", state: "error", hasSub: true, text: "Ошибка" },
            { tag: "off with a subscription", state: "off", hasSub: true, text: "Выключено" },
            { tag: "off without one", state: "off", hasSub: false, text: "Нет подписки" },
        ];
    }
    function test_mini_status(data) {
        compare(Logic.miniStatus(data.state, data.hasSub), data.text);
    }

    function test_traffic_rows_data() {
        return [
            { tag: "bytes below one kibibyte", down: 1023, up: 0, total: 0, values: ["1023 Б/с", "0 Б/с", "0 Б"] },
            { tag: "one kibibyte", down: 1024, up: 1536, total: 200 * 1024, values: ["1.0 КБ/с", "1.5 КБ/с", "200 КБ"] },
            { tag: "mebibytes in total", down: 0, up: 0, total: 150 * 1024 * 1024, values: ["0 Б/с", "0 Б/с", "150 МБ"] },
        ];
    }
    function test_traffic_rows(data) {
        const box = createTemporaryObject(trafficComponent, testCase, { down: data.down, up: data.up, total: data.total });
        compare(box.rows.map(r => r.label), ["Загрузка", "Отдача", "Всего"]);
        compare(box.rows.map(r => r.icon), ["arrowDown", "arrowUp", ""]);
        compare(box.rows.map(r => r.value), data.values);
    }

    function test_update_status() {
        compare(Logic.updateStatus("", "1.6.0"), "Доступна новая версия 1.6.0");
        compare(Logic.updateStatus("Скачиваем…", "1.6.0"), "Скачиваем…");
    }

    function test_menu_groups_commands() {
        const entries = Logic.menuEntries([
            { id: "settings", menu: "Tessaro", title: "Настройки…", shortcut: "Ctrl+,", enabled: true },
            { id: "quit", menu: "Tessaro", title: "Выход", shortcut: "Ctrl+Q", enabled: true, separatorBefore: true },
            { id: "toggle", menu: "VPN", title: "Подключить VPN", shortcut: "Ctrl+K", enabled: false },
            { id: "reload", menu: "VPN", title: "Обновить список серверов", shortcut: "Ctrl+R" },
            { id: "support", menu: "Помощь", title: "Написать в поддержку", shortcut: "", enabled: true },
        ]);
        compare(entries.map(e => e.id), ["settings", "quit", "toggle", "reload", "support"]);
        compare(entries.map(e => e.divided), [false, true, true, false, true]);
        compare(entries.map(e => e.enabled), [true, true, false, true, true]);
        compare(entries[2].shortcut, "Ctrl+K");
        compare(Logic.shortcutOf(entries, "toggle"), "Ctrl+K");
        compare(Logic.shortcutOf(entries, "support"), "");
    }

    // The commands the menu shows follow the model's state live.
    function test_menu_commands_follow_the_model() {
        const byId = () => {
            const out = {};
            for (const c of Actions.commands) out[c.id] = c;
            return out;
        };
        verify(Actions.commands.length >= 12);
        compare(byId().view.title, "Свернуть в квадратик");
        AppModel.view = AppModel.Mini;
        compare(byId().view.title, "Развернуть окно");
        compare(byId()["tab.account"].title, "Аккаунт");
        compare(byId().addKey.enabled, true);
    }

    // A page that does not load is an error in the log (the test runner fails on it unless expected).
    function test_missing_view_is_an_error() {
        ignoreWarning("NamedView: pages/NoSuchPage.qml failed to load");
        const view = createTemporaryObject(namedComponent, testCase, { file: "pages/NoSuchPage.qml" });
        compare(view.item, null);
    }

    // Every page and view the shell names loads.
    function test_every_named_view_loads_data() {
        return Object.keys(Logic.views).map(name => ({ tag: name, file: Logic.views[name] }));
    }
    function test_every_named_view_loads(data) {
        const view = createTemporaryObject(namedComponent, testCase, { file: data.file });
        verify(view.item !== null, data.file);
    }

    function test_present_view_is_loaded_with_its_properties() {
        const view = createTemporaryObject(namedComponent, testCase,
                                           { file: "shell/Toast.qml", properties: { text: "готово" } });
        verify(view.item !== null);
        compare(view.item.text, "готово");
    }

    // The symbols show on all three window buttons while the pointer is over any of them.
    function test_window_button_symbols_follow_the_pointer() {
        const buttons = createTemporaryObject(windowButtonsComponent, testCase);
        const symbols = [];
        const collect = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (["close", "minus", "zoom"].includes(child.name))
                    symbols.push(child);
                collect(child);
            }
        };
        collect(buttons);
        compare(symbols.length, 3);
        const shown = testCase.visible;
        testCase.visible = true; // only a visible item is hovered
        try {
            mouseMove(testCase, 300, 200);
            verify(symbols.every(s => !s.visible));
            for (const x of [16, 6, 46]) { // between the first two buttons, on the first, on the last
                mouseMove(buttons, x, buttons.height / 2);
                tryVerify(() => symbols.every(s => s.visible), 1000, "at " + x);
                mouseMove(testCase, 300, 200);
                tryVerify(() => symbols.every(s => !s.visible), 1000, "after " + x);
            }
        } finally {
            testCase.visible = shown;
        }
    }

    // Waves are stronger while the tunnel is on, in both themes; the other states look alike.
    function test_waves_strength_per_state() {
        const waves = createTemporaryObject(wavesComponent, testCase);
        for (const dark of [true, false]) {
            const on = waves.strengths(dark, "on");
            const off = waves.strengths(dark, "off");
            verify(on[0] > off[0] && on[1] > off[1], dark ? "dark" : "light");
            compare(waves.strengths(dark, "connecting"), off);
            compare(waves.strengths(dark, "error"), off);
        }
    }

    function test_waves_opacity_follows_state_and_dim() {
        const waves = createTemporaryObject(wavesComponent, testCase, { vpnState: "off", dim: 1 });
        const off = waves.layerOpacity;
        verify(off > 0);
        waves.vpnState = "connecting";
        verify(waves.layerOpacity > off);
        waves.vpnState = "off";
        compare(waves.mode, "off");
        compare(waves.layerOpacity, off);
        waves.dim = 0.35;
        fuzzyCompare(waves.layerOpacity, 0.35 * off, 1e-6);
    }

    function test_waves_stop_drawing_in_low_power() {
        const waves = createTemporaryObject(wavesComponent, testCase);
        AppModel.lowPower = true;
        verify(waves.shaderless);
        verify(!waves.animating);
        AppModel.lowPower = false;
        verify(!waves.shaderless || GraphicsInfo.api === GraphicsInfo.Software);
        Pal.scrolling = true;
        verify(!waves.animating);
        Pal.scrolling = false;
        waves.visible = false;
        verify(!waves.animating);
    }

    function test_toast_keeps_its_text_while_fading() {
        const toast = createTemporaryObject(toastComponent, testCase, { text: "Ключ добавлен" });
        verify(toast.open);
        toast.text = "";
        verify(!toast.open);
        compare(toast.shown, "Ключ добавлен");
    }
}
