import QtQuick
import Tessaro

// A round button showing one icon; its help text is the tooltip and the accessible name.
// Each click counts a tap that plays the icon's animation and change effect, then runs the action.
PressScale {
    id: control

    property string icon
    property bool bad: false
    property real size: 30
    property bool glass: false
    property color iconColor: bad ? Pal.red : Pal.text
    property int taps: 0
    // Whether the help text may show as a tooltip now (not over the button's own open menu).
    property bool tipAllowed: true

    implicitWidth: size
    implicitHeight: size
    pressedScale: 0.9
    focusRadius: size / 2 + 3
    onClicked: taps++

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: control.bad ? Pal.redTint
             : control.glass ? (control.hovered ? Pal.fill2 : Pal.fill)
             : (control.hovered ? Pal.fill : "transparent")
        border.width: control.glass ? 1 : 0
        border.color: Pal.line
    }
    Item {
        anchors.fill: parent
        AnimIc {
            anchors.centerIn: parent
            name: control.icon
            size: Math.round(control.size * 0.5)
            color: control.iconColor
            trigger: control.taps
            effect: true
        }
    }

    Tip {
        visible: control.hovered && control.help !== "" && control.tipAllowed
        text: control.help
    }
}
