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
