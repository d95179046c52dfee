import QtQuick
import Tessaro

// The button base of every shared button: its content shrinks to `pressedScale` while pressed
// (ease-out over 0.16 s). It is named by its visible text, or by `help` when it shows none, and can
// be pressed with the mouse, Space/Enter, or assistive technology. Tab reaches it, with a ring,
// unless it is hidden or behind an open dialog.
FocusScope {
    id: control

    property string text
    property string help
    property real pressedScale: 0.94
    // The corner radius of the focus ring.
    property real focusRadius: 10
    readonly property alias pressed: area.pressed
    readonly property alias hovered: area.containsMouse
    default property alias content: body.data

    signal clicked

    activeFocusOnTab: !A11y.hidden(control)
    opacity: enabled ? 1 : 0.45
    Accessible.ignored: A11y.hidden(control)
    Accessible.role: Accessible.Button
    Accessible.name: text !== "" ? text : help
    Accessible.description: help
    Accessible.focusable: true
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Item {
        id: body
        anchors.fill: parent
        scale: area.pressed ? control.pressedScale : 1
        Behavior on scale {
            NumberAnimation { duration: 160; easing.type: Easing.OutQuad }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: control.clicked()
    }
    FocusRing {
        radius: control.focusRadius
    }
}
