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

    // Drawn at the screen's pixel size, so it is sharp and copied without scaling; the colour is part
    // of the picture.
    Image {
        anchors.fill: parent
        source: root.name ? "image://art/icon/" + root.name + "/" + String(root.color).slice(1) : ""
        sourceSize.width: Math.ceil(root.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.size * Screen.devicePixelRatio)
        smooth: true
    }
}
