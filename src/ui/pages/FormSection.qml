import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)

// One group of a form: a heading, a card of rows (the default content) and a footer note.
Column {
    id: root

    property string title
    property string footer
    default property alias rows: card.data

    width: parent ? parent.width : 0
    spacing: 6

    T {
        visible: root.title !== ""
        leftPadding: 12
        text: root.title
        color: Theme.Pal.muted
        font.pixelSize: 12
        font.weight: Font.Medium
        Accessible.role: Accessible.Heading
    }

    Rectangle {
        width: parent.width
        height: card.implicitHeight
        radius: 12
        color: Theme.Pal.panel
        border.color: Theme.Pal.line
        border.width: 1

        Column {
            id: card
            width: parent.width
        }
    }

    T {
        visible: root.footer !== ""
        width: parent.width
        leftPadding: 12
        rightPadding: 12
        wrapMode: Text.Wrap
        text: root.footer
        color: Theme.Pal.muted
        font.pixelSize: 12
    }
}
