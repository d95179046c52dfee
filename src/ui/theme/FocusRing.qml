import QtQuick
import Tessaro

// The ring a control shows while it has keyboard focus. Clicks with the mouse do not give focus, so
// the ring appears only for keyboard users.
Rectangle {
    property Item control: parent

    objectName: "focusRing"
    property real inset: -3

    anchors.fill: parent
    anchors.margins: inset
    visible: control && control.activeFocus
    color: "transparent"
    radius: 10
    border.width: 2
    border.color: Pal.blue
}
