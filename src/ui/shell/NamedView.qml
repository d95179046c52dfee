import QtQuick

// Shows the module's view in `file` (relative to the module, e.g. "vpn/VpnPage.qml"). A view that
// fails to load is reported in the log, which fails the tests that show it; its place stays empty.
Item {
    id: root

    property string file
    property var properties: ({})
    readonly property Item item: loader.item as Item

    Loader {
        id: loader
        anchors.fill: parent
        active: root.file !== ""
        source: active ? "qrc:/qt/qml/Tessaro/" + root.file : ""
        onLoaded: {
            for (const key in root.properties)
                item[key] = root.properties[key];
        }
        onStatusChanged: {
            if (status === Loader.Error)
                console.warn("NamedView: " + root.file + " failed to load");
        }
    }
}
