import QtQuick
import Tessaro

// One row of the greeting: an icon in a tinted rounded square, a title and a line under it.
Row {
    id: root

    property string icon
    property string title
    property string line

    spacing: 14

    Rectangle {
        width: 40
        height: 40
        radius: 11
        color: Pal.blueTint
        anchors.verticalCenter: parent.verticalCenter
        Ic {
            anchors.centerIn: parent
            name: root.icon
            size: 19
            color: Pal.blue
        }
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 54
        spacing: 3
        T {
            width: parent.width
            text: root.title
            font.pixelSize: 14
            font.weight: Font.Medium
            wrapMode: Text.WordWrap
        }
        T {
            width: parent.width
            text: root.line
            color: Pal.muted
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }
}
