import QtQuick
import Tessaro
import Tessaro.Model

// A program's icon from its desktop entry (`icon`: the entry's Icon); its initial while there is none.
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
        source: Actions.appIconSource(root.icon)
        asynchronous: true
        visible: status === Image.Ready
    }
    AppIco {
        visible: !image.visible
        text: root.label
    }
}
