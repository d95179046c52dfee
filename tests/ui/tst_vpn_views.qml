import QtQuick
import QtTest
import Tessaro
import Tessaro.Model

TestCase {
    id: test
    name: "VpnViews"
    when: windowShown
    width: 300
    height: 300

    Component {
        id: buttonComponent
        PowerButton {}
    }
    Component {
        id: sheetComponent
        ServersSheet { width: 300; fullHeight: 280 }
    }

    // Scrolling the server list holds the background still until the list has come to rest.
    function test_scrolling_the_servers_holds_the_background() {
        const sheet = createTemporaryObject(sheetComponent, test)
        const list = findChild(sheet, "serverList")
        verify(list)
        list.contentY += 10
        verify(Pal.scrolling)
        tryCompare(Pal, "scrolling", false, 2000)
    }

    function test_power_button_data() {
        return [
            { tag: "off", state: "off", usable: true, clicks: 1, name: "Подключить VPN" },
            { tag: "on", state: "on", usable: true, clicks: 1, name: "Отключить VPN" },
            { tag: "error", state: "error", usable: true, clicks: 1, name: "Подключить VPN" },
            { tag: "connecting", state: "connecting", usable: true, clicks: 0, name: "Подключить VPN" },
            { tag: "without subscription", state: "off", usable: false, clicks: 0, name: "Подключить VPN" },
        ]
    }
    function test_power_button(d) {
        const button = createTemporaryObject(buttonComponent, test, { dialState: d.state, usable: d.usable, size: 60 })
        // The button's mouse area is enabled exactly when it is clickable.
        compare(button.clickable, d.clicks === 1)
        compare(button.Accessible.name, d.name)
    }

    // The connected glow pulses only while the window can be seen, and rests at 0 otherwise.
    function test_power_button_pulse_follows_the_window_data() {
        return [
            { tag: "seen", seen: true, pulses: true },
            { tag: "hidden or minimised", seen: false, pulses: false },
        ]
    }
    function test_power_button_pulse_follows_the_window(d) {
        Pal.windowSeen = d.seen
        const button = createTemporaryObject(buttonComponent, test, { dialState: "on", usable: true, size: 60 })
        try {
            if (d.pulses)
                tryVerify(function () { return button.pulse > 0 }, 2000)
            else {
                wait(300)
                compare(button.pulse, 0)
            }
            // Hiding the window stops a running pulse at rest.
            Pal.windowSeen = false
            compare(button.pulse, 0)
        } finally {
            Pal.windowSeen = true
        }
    }

    Component {
        id: pingComponent
        PingText {}
    }
    function test_ping_colour_is_the_palette_orange_at_90() {
        const ping = createTemporaryObject(pingComponent, test, { ms: 90, done: true })
        compare(ping.text, "90 мс")
        verify(Qt.colorEqual(ping.color, AppModel.theme === 1 ? "#FF9500" : "#FF9F0A"))
    }
}
