import QtQuick
import Tessaro

// A short message at the bottom centre, 20 above the edge; it fades and slides 8 in and out.
// The model clears the text after a while.
Item {
    id: root

    property string text
    // The last text, kept while the toast fades out.
    property string shown

    readonly property bool open: text !== ""
    onTextChanged: if (text !== "") shown = text

    width: capsule.width
    height: capsule.height + 20

    Rectangle {
        id: capsule
        width: label.implicitWidth + 28
        height: label.implicitHeight + 18
        radius: height / 2
        color: Qt.rgba(0.11, 0.11, 0.12, 0.94)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
        opacity: root.open ? 1 : 0
        y: root.open ? 0 : 8
        visible: opacity > 0
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.shown
        // Announced over an open dialog too: a dialog's own actions end in toasts.
        Accessible.ignored: !capsule.visible

        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: [0.23, 1.0, 0.32, 1.0, 1, 1] } }
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: [0.23, 1.0, 0.32, 1.0, 1, 1] } }

        T {
            id: label
            anchors.centerIn: parent
            text: root.shown
            color: "#FFFFFF"
            font.pixelSize: 13
            Accessible.ignored: true
        }
    }
}
