import QtQuick
import QtTest
import Tessaro.Model
import Tessaro
import "../../src/ui/modals/modals_logic.js" as Logic

TestCase {
    id: testCase
    name: "Modals"
    when: windowShown
    width: 920
    height: 620
    visible: true

    // The Modal cases in the model's order.
    readonly property var kinds: ({ qr: 0, addKey: 1, tgHow: 2, offerAutostart: 3, offerHelp: 4,
                                    askAccount: 5, uninstall: 6, logout: 7, runningApps: 8, coresHelp: 9 })
    // Reading the surface in a binding makes its actions reachable from functions too.
    readonly property string tabName: Actions.tabName

    Component {
        id: modalsComponent
        ModalsModifier {}
    }

    property Item modals

    function init() {
        modals = createTemporaryObject(modalsComponent, testCase);
    }
    function cleanup() {
        Actions.clearModal();
    }

    function open(kind) {
        Actions.setModal(kinds[kind], "");
        compare(AppModel.modalName, kind);
        waitForRendering(modals);
    }
    function child(name) {
        const found = findChild(modals, name);
        verify(found, name + " is shown");
        return found;
    }

    function test_add_sheet_takes_a_key_from_the_clipboard_data() {
        return [
            { tag: "vless link", clip: "  vless://00000000-0000-4000-8000-000000000001@192.0.2.1:443#A\n",
              field: "vless://00000000-0000-4000-8000-000000000001@192.0.2.1:443#A" },
            { tag: "account key", clip: "\nQD-A1B2-C3D4-E5F6 ", field: "QD-A1B2-C3D4-E5F6" },
            { tag: "unrelated text", clip: "hello, world", field: "" },
            { tag: "empty", clip: "", field: "" }
        ];
    }
    function test_add_sheet_takes_a_key_from_the_clipboard(data) {
        open("addKey");
        Actions.clearModal();
        Actions.copyText(data.clip);
        open("addKey");
        const field = child("keyField");
        compare(field.text, data.field);
        const prefilled = data.field !== "";
        compare(child("clipNote").visible, prefilled);
        compare(child("pasteButton").visible, !prefilled);
    }

    function test_paste_button_fills_the_field_on_demand() {
        open("addKey");
        Actions.clearModal();
        Actions.copyText("hello, world");
        open("addKey");
        mouseClick(child("pasteButton"));
        compare(child("keyField").text, "hello, world");
    }

    function test_refused_key_keeps_the_sheet_open_with_the_message() {
        open("addKey");
        child("keyField").text = "not a key at all";
        const add = child("actionButton");
        mouseClick(add);
        const error = child("errorText");
        tryVerify(() => error.visible && error.text !== "", 5000);
        compare(AppModel.modalName, "addKey");
        compare(add.text, "Добавить");
        verify(add.enabled);
    }

    // A dialog's late answer (its panel closing after another replaced it) leaves the newer one open,
    // also when both are of the same kind.
    function test_a_late_answer_keeps_the_newer_dialog() {
        Actions.setModal(kinds.qr, "vless://a");
        const first = AppModel.modalSerial;
        Actions.setModal(kinds.qr, "vless://b");
        verify(AppModel.modalSerial !== first);
        modals.close(first);
        compare(AppModel.modalName, "qr");
        compare(AppModel.modalUrl, "vless://b");
        modals.close(AppModel.modalSerial);
        compare(AppModel.modalName, "");
    }

    function test_escape_and_cancel_close_a_sheet() {
        open("tgHow");
        keyClick(Qt.Key_Escape);
        compare(AppModel.modalName, "");
        open("runningApps");
        mouseClick(child("cancelButton"));
        compare(AppModel.modalName, "");
    }

    // Never pressed once unlocked: the removal would ask for the administrator's password.
    function test_uninstall_unlocks_after_three_seconds_afresh_on_every_opening() {
        for (let round = 0; round < 2; ++round) {
            open("uninstall");
            const remove = child("actionButton");
            compare(remove.text, "Да, удалить (3)");
            verify(!remove.enabled);
            mouseClick(remove);
            compare(remove.text, "Да, удалить (3)");
            tryCompare(remove, "text", "Да, удалить (2)", 3000);
            verify(!remove.enabled);
            tryCompare(remove, "text", "Да, удалить", 5000);
            verify(remove.enabled);
            Actions.clearModal();
            waitForRendering(modals);
        }
    }

    function test_uninstall_label() {
        compare(Logic.uninstallLabel(3, false), "Да, удалить (3)");
        compare(Logic.uninstallLabel(1, true), "Да, удалить (1)");
        compare(Logic.uninstallLabel(0, false), "Да, удалить");
        compare(Logic.uninstallLabel(0, true), "Удаляем…");
    }

    function modelState() {
        return JSON.stringify([AppModel.account.step, AppModel.account.registering, AppModel.account.fromWindow,
                               AppModel.onboarding, AppModel.autostartOn, AppModel.account.login,
                               AppModel.tab]);
    }

    function test_cancelling_an_alert_changes_nothing_but_modal_data() {
        return [{ tag: "offerAutostart" }, { tag: "offerHelp" }, { tag: "askAccount" }, { tag: "logout" }];
    }
    function test_cancelling_an_alert_changes_nothing_but_modal(data) {
        const before = modelState();
        open(data.tag);
        mouseClick(child("alertCancel"));
        compare(AppModel.modalName, "");
        compare(modelState(), before);
        open(data.tag);
        keyClick(Qt.Key_Escape);
        compare(AppModel.modalName, "");
        compare(modelState(), before);
    }

    function test_account_alert_leads_to_the_sign_in_screen() {
        const onboarding = AppModel.onboarding;
        open("askAccount");
        mouseClick(child("alertButton1"));
        compare(AppModel.modalName, "");
        compare(AppModel.account.registering, false);
        compare(AppModel.account.fromWindow, true);
        compare(AppModel.account.step, 3);
        compare(AppModel.onboarding, true);
        AppModel.onboarding = onboarding;
        AppModel.account.fromWindow = false;
        AppModel.account.step = 1;
    }

    function test_running_programs_filter_data() {
        const apps = [{ name: "Telegram", executable: "telegram-desktop" },
                      { name: "qBittorrent", executable: "qbittorrent" },
                      { name: "Steam", executable: "steam" }];
        return [
            { tag: "no query", apps: apps, query: "", names: ["Telegram", "qBittorrent", "Steam"] },
            { tag: "any case", apps: apps, query: "BITT", names: ["qBittorrent"] },
            { tag: "middle of the name", apps: apps, query: "ea", names: ["Steam"] },
            { tag: "nothing matches", apps: apps, query: "zz", names: [] },
            { tag: "no programs", apps: [], query: "", names: [] }
        ];
    }
    function test_running_programs_filter(data) {
        compare(Logic.filterApps(data.apps, data.query).map(app => app.name), data.names);
    }

    function test_running_programs_pick_and_empty_text() {
        open("runningApps");
        const sheet = child("searchField").parent.parent;
        sheet.apps = [{ name: "Telegram", executable: "telegram-desktop", icon: "" },
                      { name: "Steam", executable: "steam", icon: "" }];
        const add = child("actionButton");
        verify(!add.enabled);
        sheet.query = "zz";
        verify(child("emptyText").visible);
        sheet.query = "tele";
        verify(!child("emptyText").visible);
        compare(child("appList").count, 1);
        sheet.toggle("telegram-desktop");
        verify(add.enabled);
        sheet.toggle("telegram-desktop");
        verify(!add.enabled);
        // A click on a row picks it and marks it, a second one drops it.
        const row = child("appList").itemAtIndex(0);
        mouseClick(row);
        verify(row.picked);
        compare(Object.keys(sheet.picked), ["telegram-desktop"]);
        mouseClick(row);
        verify(!row.picked && !add.enabled);
    }

    function test_bold_lead_ins_are_escaped_rich_text_data() {
        return [
            { tag: "markup in the text", text: "**Открытый код.** Это <b>", html: "<b>Открытый код.</b> Это &lt;b&gt;" },
            { tag: "ampersands, escaped first", text: "**A & B** &lt; <i>", html: "<b>A &amp; B</b> &amp;lt; &lt;i&gt;" },
            { tag: "no lead-in", text: "без выделения", html: "без выделения" },
        ];
    }
    function test_bold_lead_ins_are_escaped_rich_text(data) {
        compare(Logic.boldLeadIns(data.text), data.html);
    }

    function test_cores_help_says_where_to_get_the_cores() {
        open("coresHelp");
        const help = child("coresHelpText");
        compare(help.text, AppModel.connection.coresHelp);
        verify(help.text.indexOf("github.com/XTLS/Xray-core/releases") >= 0);
        verify(help.text.indexOf("/usr/local/share/xray") >= 0);
    }
}
