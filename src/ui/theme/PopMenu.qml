import QtQuick
import QtQuick.Controls.Basic as B
import Tessaro

// The one popup menu: the palette's raised surface with a hairline edge and rounded corners, items
// in Rubik (PopItem, PopSeparator). Arrow keys move, Enter chooses, Escape closes.
B.Menu {
    id: menu

    padding: 5
    font.family: "Rubik"
    font.pixelSize: 13
    implicitWidth: Math.max(200, contentItem ? contentItem.implicitWidth + leftPadding + rightPadding : 0)

    background: Rectangle {
        implicitWidth: 200
        radius: 10
        color: Pal.pop
        border.width: 1
        border.color: Pal.edge
    }
}
