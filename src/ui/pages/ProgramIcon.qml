import QtQuick
import Tessaro

// A program's icon from its desktop entry (`icon` is an image source); its initial while there is none.
Item {
    id: root

    property string icon
    property string label

    width: 26
    height: 26

    Image {
        id: image
        anchors.fill: parent
        sourceSize.width: 52
        sourceSize.height: 52
        source: root.icon
        asynchronous: true
        visible: status === Image.Ready
    }
    AppIco {
        visible: !image.visible
        text: root.label
    }
}
