import QtQuick
import Tessaro

// An icon of the set by its design name, in `color`. An unknown name draws nothing.
Item {
    id: root

    property string name
    property real size: 16
    property color color: Pal.text

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    // Drawn at twice the size, so it stays sharp on doubled screens; the colour is part of the picture.
    Image {
        anchors.fill: parent
        source: root.name ? "image://art/icon/" + root.name + "/" + String(root.color).slice(1) : ""
        sourceSize: Qt.size(Math.ceil(root.size * 2), Math.ceil(root.size * 2))
        smooth: true
        mipmap: true
    }
}
