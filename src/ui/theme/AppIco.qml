import QtQuick
import Tessaro

// Stands in for a program's icon: a 26 × 26 rounded square with the first letter of `text`.
Rectangle {
    id: root

    property string text

    width: 26
    height: 26
    radius: 7
    color: Pal.fill2
    Accessible.ignored: true

    T {
        anchors.centerIn: parent
        text: root.text.length > 0 ? root.text.charAt(0).toUpperCase() : ""
        font.pixelSize: 12
        font.weight: Font.Medium
        Accessible.ignored: true
    }
}
