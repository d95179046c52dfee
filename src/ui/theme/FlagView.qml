import QtQuick
import Tessaro

// A server's country as a round flag; without a flag for `code`, an icon chosen from the name:
// an orange bolt for automatic choices, a shield for bypass entries, otherwise a globe.
Item {
    id: root

    property string code
    property string name
    property real size: 24

    // The fallback glyph and its colours for a server name.
    function fallbackOf(serverName) {
        const lower = (serverName || "").toLowerCase();
        if (/авто|auto|best|fastest/i.test(lower))
            return { icon: "bolt", color: Pal.orange, back: Qt.rgba(Pal.orange.r, Pal.orange.g, Pal.orange.b, 0.16) };
        return { icon: /обход|bypass|white|бел/i.test(lower) ? "shieldCheck" : "globe",
                 color: Pal.blue, back: Pal.blueTint };
    }

    readonly property bool hasFlag: code !== "" && flag.status === Image.Ready
    readonly property var fallback: fallbackOf(name)

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        id: flag
        anchors.fill: parent
        visible: root.hasFlag
        source: root.code !== "" ? "image://art/flag/" + root.code.toLowerCase() : ""
        sourceSize.width: Math.ceil(root.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.size * Screen.devicePixelRatio)
        smooth: true
    }
    Rectangle {
        anchors.fill: parent
        visible: root.hasFlag
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: Pal.edge
    }

    Rectangle {
        anchors.fill: parent
        visible: !root.hasFlag
        radius: width / 2
        color: root.fallback.back
        Ic {
            anchors.centerIn: parent
            name: root.fallback.icon
            size: root.size * 0.55
            color: root.fallback.color
        }
    }
}
