import QtQuick
import Tessaro

// The text push button: kind "primary", "secondary", "subtle" or "danger"; `big` gives the
// extra-large size, `small` the regular one, neither the large one. An optional leading icon.
PressScale {
    id: control

    property string kind: "secondary"
    property bool small: false
    property bool big: false
    property string icon

    readonly property bool filled: kind === "primary" || kind === "danger"
    readonly property color tint: kind === "danger" ? Pal.systemRed : Pal.accent
    readonly property color ink: filled ? "#FFFFFF" : (kind === "subtle" ? Pal.muted : Pal.text)
    readonly property real fontSize: big ? 15 : small ? 13 : 14

    implicitHeight: big ? 46 : small ? 28 : 36
    implicitWidth: row.implicitWidth + (big ? 36 : small ? 20 : 28)
    pressedScale: 0.97
    focusRadius: (big ? 14 : small ? 8 : 10) + 3

    Rectangle {
        anchors.fill: parent
        radius: control.big ? 14 : control.small ? 8 : 10
        color: control.filled ? (control.pressed ? Qt.lighter(control.tint, 1.12) : control.tint)
                              : (control.hovered ? Pal.fill2 : Pal.fill)
        border.width: control.filled ? 0 : 1
        border.color: Pal.line
    }
    Item {
        anchors.fill: parent
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 7
            Ic {
                visible: control.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: control.icon
                size: control.fontSize + 1
                color: control.ink
            }
            T {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                color: control.ink
                font.pixelSize: control.fontSize
                font.weight: Font.Medium
                Accessible.ignored: true
            }
        }
    }
}
