import QtQuick
import Tessaro

// A compact capsule with an animated icon and a title, used in page headers.
PressScale {
    id: control

    property string icon
    property string title
    property int taps: 0

    text: title
    implicitHeight: 30
    implicitWidth: row.implicitWidth + 24
    pressedScale: 0.95
    focusRadius: height / 2 + 3
    onClicked: taps++

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.hovered ? Pal.fill2 : Pal.fill
        border.width: 1
        border.color: Pal.line
    }
    Item {
        anchors.fill: parent
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            AnimIc {
                anchors.verticalCenter: parent.verticalCenter
                name: control.icon
                size: 15
                trigger: control.taps
                effect: true
            }
            T {
                anchors.verticalCenter: parent.verticalCenter
                text: control.title
                font.pixelSize: 13
                font.weight: Font.Medium
                Accessible.ignored: true
            }
        }
    }

    Tip {
        visible: control.hovered && control.help !== ""
        text: control.help
    }
}
