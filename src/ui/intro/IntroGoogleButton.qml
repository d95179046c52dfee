import QtQuick
import Tessaro

// "Войти через Google": a capsule with the four-colour G mark.
PressScale {
    id: control

    text: "Войти через Google"
    pressedScale: 0.97
    implicitHeight: 42
    implicitWidth: row.implicitWidth + 40
    opacity: enabled ? 1 : 0.45

    Rectangle {

        anchors.fill: parent
        radius: height / 2
        color: control.hovered ? Pal.fill2 : Pal.fill
        border.width: 1
        border.color: Pal.line2
    }
    Item {
        anchors.fill: parent
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 10
            GoogleMark {
                anchors.verticalCenter: parent.verticalCenter
                size: 17
            }
            T {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font.pixelSize: 14
                font.weight: Font.Medium
                Accessible.ignored: true
            }
        }
    }
}
