pragma Singleton
import QtQuick
import Tessaro.Model

// The 22 colours of the current theme. Every view binds to these, so switching AppModel.theme
// recolours every visible view at once. The accent tint of push buttons is the same in both themes.
QtObject {
    readonly property bool dark: AppModel.theme !== AppModel.Light

    readonly property color bg: dark ? "#000000" : "#E9E9EE"
    readonly property color side: dark ? "#111111" : "#F2F2F7"
    readonly property color panel: dark ? "#111111" : "#FFFFFF"
    readonly property color fill: dark ? "#1C1C1E" : "#E5E5EA"
    readonly property color fill2: dark ? "#262628" : "#D1D1D6"
    readonly property color line: dark ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(0, 0, 0, 0.06)
    readonly property color line2: dark ? Qt.rgba(1, 1, 1, 0.13) : Qt.rgba(0, 0, 0, 0.10)
    readonly property color text: dark ? "#F5F5F7" : "#1C1C1E"
    readonly property color muted: dark ? "#A0A0A8" : "#707579"
    readonly property color faint: dark ? "#5D5D64" : "#AEAEB2"
    readonly property color blue: dark ? "#2F7DFF" : "#3390EC"
    readonly property color bluePress: dark ? "#4B8FFF" : "#2B7FD4"
    readonly property color blueTint: dark ? Qt.rgba(0x2F / 255, 0x7D / 255, 1, 0.16)
                                           : Qt.rgba(0x33 / 255, 0x90 / 255, 0xEC / 255, 0.12)
    readonly property color green: dark ? "#30D158" : "#248A3D"
    readonly property color on: dark ? "#007CFF" : "#0A84FF"
    readonly property color red: dark ? "#FF453A" : "#FF3B30"
    readonly property color redTint: dark ? Qt.rgba(1, 0x45 / 255, 0x3A / 255, 0.14)
                                          : Qt.rgba(1, 0x3B / 255, 0x30 / 255, 0.10)
    readonly property color orange: dark ? "#FF9F0A" : "#FF9500"
    readonly property color pop: dark ? "#161618" : "#FFFFFF"
    readonly property color edge: dark ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(0, 0, 0, 0.10)
    readonly property color tagBlue: dark ? "#6FB0FF" : "#2481CC"
    readonly property color tagGreen: dark ? "#5FE08A" : "#248A3D"

    // Push-button accent and the system red of destructive buttons.
    readonly property color accent: "#2F7DFF"
    readonly property color systemRed: dark ? "#FF453A" : "#FF3B30"

    // Decorative motion stops in low-power mode. (Qt 6.4 reports no desktop preference for reduced
    // motion, so low-power mode is the one switch.)
    readonly property bool lowPower: AppModel.lowPower
    readonly property bool reduceMotion: lowPower
    // Whether the main window can be seen (shown and not minimised); the window keeps it current.
    // Clocks and endless animations stop while it cannot, so the program costs nothing in the tray.
    property bool windowSeen: true
    // Whether a long list is being scrolled; the background holds still meanwhile, so each frame
    // redraws the list and not the whole window's shader as well.
    property bool scrolling: false
}
