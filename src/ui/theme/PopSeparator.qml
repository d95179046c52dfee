import QtQuick
import QtQuick.Controls.Basic as B
import Tessaro

// A hairline between groups of a PopMenu; a hidden one takes no room.
B.MenuSeparator {
    height: visible ? implicitHeight : 0
    topPadding: 4
    bottomPadding: 4
    leftPadding: 6
    rightPadding: 6
    contentItem: Rectangle {
        implicitWidth: 180
        implicitHeight: 1
        color: Pal.line2
    }
}
