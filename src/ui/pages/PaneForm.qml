import QtQuick
import Tessaro
import QtQuick.Controls

// The scrolling grouped form under a page header; its content is a column of FormSections.
Flickable {
    id: root

    default property alias sections: column.data

    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        id: formBar
        Accessible.ignored: A11y.hidden(formBar)
    }

    Column {
        id: column
        x: Math.max(20, (root.width - width) / 2)
        y: 8
        width: Math.min(620, root.width - 40)
        spacing: 22
    }
}
