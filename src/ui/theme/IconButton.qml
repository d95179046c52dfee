import QtQuick
import Tessaro
import QtQuick.Controls.Basic as B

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

    implicitWidth: size
    implicitHeight: size
    pressedScale: 0.9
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

    B.ToolTip.visible: hovered && help !== ""
    B.ToolTip.text: help
    B.ToolTip.delay: 600
}
