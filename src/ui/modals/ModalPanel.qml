import QtQuick
import Tessaro

// The raised surface a sheet or alert sits on; its height follows the content's implicit height.
Rectangle {
    id: panel

    property Item content
    property real panelWidth: 460
    property real maxHeight: 100000
    property real padding: 22

    width: panelWidth
    height: Math.min(maxHeight, content ? content.implicitHeight + 2 * padding : 0)
    radius: 18
    color: Pal.pop
    border.width: 1
    border.color: Pal.edge
    Accessible.role: Accessible.Dialog

    onContentChanged: {
        if (!content)
            return;
        content.parent = panel;
        content.x = Qt.binding(() => panel.padding);
        content.y = Qt.binding(() => panel.padding);
        content.width = Qt.binding(() => panel.width - 2 * panel.padding);
        content.height = Qt.binding(() => panel.height - 2 * panel.padding);
    }

    // A soft edge under the panel in place of a shadow.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.margins: -1
        radius: parent.radius + 1
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, Pal.dark ? 0.5 : 0.08)
    }

    NumberAnimation on opacity { from: 0; to: 1; duration: 160 }
    NumberAnimation on scale { from: 0.96; to: 1; duration: 220; easing.type: Easing.OutCubic }
}
