import QtQuick
import QtQuick.Controls.Basic as B
import Tessaro

// The one tooltip: the palette's raised surface, Rubik, rounded like the menus. Shown after a short
// rest of the pointer over its parent.
B.ToolTip {
    id: tip

    delay: 600
    padding: 0
    leftPadding: 9
    rightPadding: 9
    topPadding: 5
    bottomPadding: 5
    font.family: "Rubik"
    font.pixelSize: 12

    contentItem: T {
        text: tip.text
        font: tip.font
        color: Pal.text
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
    background: Rectangle {
        radius: 8
        color: Pal.pop
        border.width: 1
        border.color: Pal.edge
    }
}
