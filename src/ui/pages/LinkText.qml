import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)

// A text link inside a page: blue, underlined on hover.
T {
    id: root
    signal activated()

    color: Theme.Pal.blue
    font.pixelSize: 13
    font.underline: area.containsMouse
    Accessible.role: Accessible.Link
    Accessible.onPressAction: root.activated()
    activeFocusOnTab: !A11y.hidden(root)
    Keys.onSpacePressed: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onEnterPressed: root.activated()

    FocusRing {
        inset: -2
        radius: 4
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
}
