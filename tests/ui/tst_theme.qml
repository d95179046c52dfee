import QtQuick
import QtTest
import Tessaro
import Tessaro.Model

TestCase {
    id: testCase
    name: "Theme"
    when: windowShown
    visible: true
    width: 300
    height: 200

    Component {
        id: flagComponent
        FlagView { size: 32 }
    }
    Component {
        id: labelComponent
        T { text: "Подключение" }
    }
    Component {
        id: animComponent
        AnimIc { size: 24 }
    }
    Component {
        id: icComponent
        Ic { size: 24 }
    }
    Component {
        id: followerComponent
        MotionFollower {}
    }
    Component {
        id: icoComponent
        AppIco {}
    }
    Component {
        id: segmentedComponent
        GlassSegmented {
            width: 204
            options: [{ value: "a", title: "Первый" }, { value: "b", title: "Второй" }]
            value: "a"
        }
    }
    Component {
        id: tabularComponent
        TabularText {}
    }
    Component {
        id: spinnerComponent
        LowPowerSpinner { width: 40; height: 40 }
    }
    SignalSpy {
        id: spy
    }

    function cleanup() {
        AppModel.theme = AppModel.Dark;
        AppModel.lowPower = false;
    }

    // Each generated document parses in the player; a tap plays it once over the icon and returns to it.
    function test_animated_icons_play_data() {
        return ["power", "crown", "telegram", "settings", "user", "refresh", "copy", "chevronDown",
                "check", "bolt", "globe", "download"].map(n => ({ tag: n, name: n }));
    }
    function test_animated_icons_play(data) {
        const icon = createTemporaryObject(animComponent, testCase, { name: data.name });
        icon.trigger++;
        verify(icon.playing);
        tryVerify(() => icon.loaded, 2000);
        const still = findChild(icon, "staticIcon");
        verify(still.visible && still.opacity > 0, "the static icon stays drawn while the animation starts from nothing");
        tryVerify(() => !icon.playing, 5000);
    }

    function test_no_animation_in_low_power_or_without_document() {
        AppModel.lowPower = true;
        const icon = createTemporaryObject(animComponent, testCase, { name: "power" });
        icon.trigger++;
        verify(!icon.playing);
        AppModel.lowPower = false;
        icon.name = "qr"; // no animation document
        icon.trigger++;
        verify(!icon.playing);
    }

    function test_change_effect_by_name_data() {
        return [
            { tag: "refresh spins", name: "refresh", effect: "spin" },
            { tag: "plus spins", name: "plus", effect: "spin" },
            { tag: "trash wiggles", name: "trash", effect: "wiggle" },
            { tag: "close shakes", name: "close", effect: "shake" },
            { tag: "power jumps", name: "power", effect: "jump" },
        ];
    }
    function test_change_effect_by_name(data) {
        const icon = createTemporaryObject(animComponent, testCase);
        compare(icon.effectFor(data.name), data.effect);
    }

    // The effect moves the icon's picture and brings it back to rest.
    function test_change_effect_moves_the_icon_data() {
        return [
            { tag: "shake", name: "close", property: "x", rest: 0 },
            { tag: "jump", name: "power", property: "y", rest: 0 },
            { tag: "spin", name: "refresh", property: "rotation", rest: 360 },
        ];
    }
    function test_change_effect_moves_the_icon(data) {
        const icon = createTemporaryObject(animComponent, testCase, { name: data.name, effect: true });
        const body = icon.children[0];
        icon.trigger++;
        tryVerify(() => body[data.property] !== 0 && body[data.property] !== data.rest, 1000);
        tryCompare(body, data.property, data.rest, 2000);
    }

    // The segments sit in the picker's row at its segment width, the chosen one marked; a click
    // reports the segment's value.
    function test_segmented_picker() {
        const picker = createTemporaryObject(segmentedComponent, testCase);
        const segments = Array.from(picker.children[1].children).filter(c => c.Accessible.role === Accessible.PageTab);
        compare(segments.length, 2);
        for (const segment of segments) {
            compare(segment.width, 100);
            compare(segment.height, picker.height - 4);
        }
        verify(segments[0].Accessible.selected && !segments[1].Accessible.selected);
        spy.target = picker;
        spy.signalName = "picked";
        spy.clear();
        mouseClick(segments[1]);
        compare(spy.count, 1);
        compare(spy.signalArguments[0][0], "b");
        picker.value = "b";
        verify(!segments[0].Accessible.selected && segments[1].Accessible.selected);
    }

    // Every digit takes the same width, and the characters follow the text's colour.
    function test_tabular_digits() {
        const ones = createTemporaryObject(tabularComponent, testCase, { text: "11:11" });
        const eights = createTemporaryObject(tabularComponent, testCase, { text: "88:88" });
        verify(ones.digitWidth > 0);
        compare(ones.implicitWidth, eights.implicitWidth);
        compare(ones.children[0].width, ones.digitWidth);
        ones.color = "#ff0000";
        compare(ones.children[0].color, "#ff0000");
    }

    // The low-power spinner's arc keeps growing and shrinking.
    function test_low_power_spinner_breathes() {
        const spinner = createTemporaryObject(spinnerComponent, testCase);
        tryVerify(() => spinner.grow > 0.5, 2000);
        tryVerify(() => spinner.grow < 0.2, 2000);
    }

    // Icons and flags are pictures of their own, so every renderer draws them: an icon in its colour
    // (again after the colour changes), a flag inside a circle, nothing for a name not in the set.
    function hasInk(item, inked) {
        const picture = grabImage(item);
        for (let y = 0; y < item.height; ++y)
            for (let x = 0; x < item.width; ++x)
                if (inked(picture.pixel(x, y)))
                    return true;
        return false;
    }
    function test_icon_and_flag_pictures() {
        const red = c => c.r > 0.9 && c.g < 0.1 && c.b < 0.1;
        const blue = c => c.b > 0.9 && c.r < 0.1 && c.g < 0.1;
        const icon = createTemporaryObject(icComponent, testCase, { name: "power", color: "#ff0000" });
        const glyph = icon.children[0];
        tryCompare(glyph, "status", Image.Ready);
        verify(hasInk(icon, red));
        icon.color = "#0000ff";
        tryCompare(glyph, "status", Image.Ready);
        verify(hasInk(icon, blue));
        verify(!hasInk(icon, red));
        icon.name = "bubble.left"; // names of the set may hold dots
        tryCompare(glyph, "status", Image.Ready);
        for (const name of ["no-such-icon", "../flags/de"]) {
            icon.name = name;
            tryCompare(glyph, "status", Image.Error);
        }

        const view = createTemporaryObject(flagComponent, testCase, { code: "DE", size: 40 });
        tryCompare(view, "hasFlag", true);
        const picture = grabImage(view);
        compare(String(picture.pixel(1, 1)), String(picture.pixel(0, 39))); // the window, outside the circle
        verify(String(picture.pixel(20, 20)) !== String(picture.pixel(1, 1)));
    }

    // The shared clock runs exactly while some follower is active, however followers come and go;
    // one left counted would keep the program drawing in the tray.
    function test_motion_clock_runs_while_followed() {
        compare(Motion.running, false);
        const a = createTemporaryObject(followerComponent, testCase, { active: true });
        const b = createTemporaryObject(followerComponent, testCase, { active: false });
        verify(Motion.running);
        let steps = 0;
        a.stepped.connect(() => steps++);
        tryVerify(() => steps >= 2, 1000);
        b.active = true;
        a.active = false;
        a.active = false;
        verify(Motion.running);
        b.destroy();
        tryCompare(Motion, "running", false);
        a.active = true;
        verify(Motion.running);
        a.destroy();
        tryCompare(Motion, "running", false);
        compare(Motion.followers, 0);
    }

    function test_palette_follows_the_theme_live() {
        const label = createTemporaryObject(labelComponent, testCase);
        AppModel.theme = AppModel.Dark;
        compare(Pal.dark, true);
        compare(Pal.bg, "#000000");
        compare(Pal.blue, "#2f7dff");
        compare(label.color, "#f5f5f7");
        AppModel.theme = AppModel.Light;
        compare(Pal.dark, false);
        compare(Pal.bg, "#e9e9ee");
        compare(Pal.blue, "#3390ec");
        compare(Pal.green, "#248a3d");
        // A view already on screen takes the new colours without being rebuilt.
        compare(label.color, "#1c1c1e");
        fuzzyCompare(Pal.line.a, 0.06, 0.005);
        fuzzyCompare(Pal.blueTint.a, 0.12, 0.005);
    }

    function test_text_is_named_by_its_content() {
        const label = createTemporaryObject(labelComponent, testCase);
        compare(label.Accessible.name, "Подключение");
        compare(label.font.family, "Rubik");
    }

    function test_flag_fallbacks_data() {
        return [
            { tag: "flag of the code", code: "DE", name: "Germany", flag: true, icon: "" },
            { tag: "lower-case code", code: "nl", name: "Netherlands", flag: true, icon: "" },
            { tag: "unknown code, plain name", code: "ZZ", name: "Somewhere", flag: false, icon: "globe" },
            { tag: "auto in any case", code: "", name: "AUTO select", flag: false, icon: "bolt" },
            { tag: "russian auto", code: "", name: "Автовыбор", flag: false, icon: "bolt" },
            { tag: "fastest", code: "", name: "Fastest server", flag: false, icon: "bolt" },
            { tag: "bypass", code: "", name: "Bypass RU", flag: false, icon: "shieldCheck" },
            { tag: "whitelist", code: "", name: "Whitelist", flag: false, icon: "shieldCheck" },
            { tag: "russian bypass", code: "", name: "Обход блокировок", flag: false, icon: "shieldCheck" },
            { tag: "no code, no name", code: "", name: "", flag: false, icon: "globe" },
        ];
    }
    function test_flag_fallbacks(data) {
        const view = createTemporaryObject(flagComponent, testCase, { code: data.code, name: data.name });
        if (data.flag)
            tryCompare(view, "hasFlag", true);
        else {
            wait(0);
            compare(view.hasFlag, false);
            compare(view.fallback.icon, data.icon);
        }
    }

    function test_fallback_colours() {
        const view = createTemporaryObject(flagComponent, testCase, { name: "auto" });
        compare(view.fallback.color, Pal.orange);
        fuzzyCompare(view.fallback.back.a, 0.16, 0.005);
        view.name = "Frankfurt";
        compare(view.fallback.color, Pal.blue);
        compare(view.fallback.back, Pal.blueTint);
    }

    function test_app_initial_data() {
        return [
            { tag: "first letter upper-cased", text: "telegram", letter: "T" },
            { tag: "cyrillic", text: "яндекс", letter: "Я" },
            { tag: "empty text, empty square", text: "", letter: "" },
        ];
    }
    function test_app_initial(data) {
        const ico = createTemporaryObject(icoComponent, testCase, { text: data.text });
        compare(ico.children[0].text, data.letter);
        compare(ico.width, 26);
    }
}
