import QtQuick
import Tessaro

// Shows the module's view in `file` (relative to the module, e.g. "vpn/VpnPage.qml"); while that
// view does not exist or does not load, shows `title` instead, so the shell never breaks over a
// missing page.
Item {
    id: root

    property string file
    property string title
    property var properties: ({})
    readonly property Item item: loader.item
    // True while the title stands in for the view.
    readonly property bool showsTitle: loader.status !== Loader.Ready && title !== ""

    Loader {
        id: loader
        anchors.fill: parent
        active: root.file !== ""
        source: active ? "qrc:/qt/qml/Tessaro/" + root.file : ""
        onLoaded: {
            for (const key in root.properties)
                item[key] = root.properties[key];
        }
    }

    T {
        anchors.centerIn: parent
        visible: root.showsTitle
        text: root.title
        font.pixelSize: 22
        font.weight: Font.DemiBold
    }
}
