import QtQuick
import Tessaro

// A capsule label: Rubik 11, 8 horizontal and 2 vertical padding.
Rectangle {
    id: root

    property alias text: label.text
    property color fg: Pal.text
    property color bgColor: Pal.fill

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: bgColor

    T {
        id: label
        anchors.centerIn: parent
        color: root.fg
        font.pixelSize: 11
        font.weight: Font.Medium
    }
}
