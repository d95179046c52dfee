import QtQuick
import Tessaro

// One answer of the account question: an icon, a title and a line; shrinks slightly while pressed.
PressScale {
    id: card

    property string icon
    property string line

    pressedScale: 0.98
    implicitHeight: Math.max(74, content.implicitHeight + 28)
    Accessible.description: line

    Rectangle {

        anchors.fill: parent
        radius: 16
        color: card.hovered ? Pal.fill : Pal.panel
        border.width: 1
        border.color: card.hovered ? Pal.line2 : Pal.edge
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Item {
        anchors.fill: parent
        Row {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14

            Rectangle {
                width: 42
                height: 42
                radius: 12
                color: Pal.blueTint
                anchors.verticalCenter: parent.verticalCenter
                Ic {
                    anchors.centerIn: parent
                    name: card.icon
                    size: 20
                    color: Pal.blue
                }
            }
            Column {
                width: content.width - 42 - 14 - 14 - 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                T {
                    width: parent.width
                    text: card.text
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    wrapMode: Text.WordWrap
                    Accessible.ignored: true
                }
                T {
                    width: parent.width
                    text: card.line
                    color: Pal.muted
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                    Accessible.ignored: true
                }
            }
            Ic {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevronRight"
                size: 16
                color: Pal.faint
            }
        }
    }
}
