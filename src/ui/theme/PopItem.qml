import QtQuick
import QtQuick.Controls.Basic as B
import Tessaro

// One item of a PopMenu: its title, an optional shortcut on the right, the accent behind it while
// pointed at or chosen with the keys; `danger` draws it red. A hidden item takes no room.
B.MenuItem {
    id: item

    property string shortcut
    property bool danger: false
    // A hairline above the item, opening a new group.
    property bool divided: false

    readonly property bool lit: item.highlighted && item.enabled

    height: visible ? implicitHeight : 0
    implicitHeight: 28 + topInset
    topInset: divided ? 9 : 0
    implicitWidth: titleWidth.advanceWidth + keysWidth.advanceWidth + 44
    padding: 0
    topPadding: topInset
    font.family: "Rubik"
    font.pixelSize: 13
    Accessible.name: text
    Accessible.ignored: !item.visible
    // What a click does, for assistive technology: the item's own press action does nothing here.
    Accessible.onPressAction: if (item.enabled) item.triggered()

    TextMetrics {
        id: titleWidth
        font: item.font
        text: item.text
    }
    TextMetrics {
        id: keysWidth
        font: item.font
        text: item.shortcut
    }

    contentItem: Item {
        T {
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            font: item.font
            color: item.lit ? "#FFFFFF" : !item.enabled ? Pal.faint : item.danger ? Pal.red : Pal.text
            Accessible.ignored: true
        }
        T {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: item.shortcut
            font: item.font
            color: item.lit ? "#FFFFFF" : Pal.muted
            Accessible.ignored: true
        }
    }
    background: Rectangle {
        radius: 6
        color: item.lit ? (item.danger ? Pal.red : Pal.blue) : "transparent"
    }

    Rectangle {
        visible: item.divided
        x: 6
        y: 4
        width: item.width - 12
        height: 1
        color: Pal.line2
    }
}
