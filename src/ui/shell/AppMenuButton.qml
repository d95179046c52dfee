import QtQuick
import QtQuick.Controls.Basic as B
import Tessaro
import Tessaro.Model
import "shell_logic.js" as Logic

// The application's commands (what a menu bar holds elsewhere) in a menu under a header button,
// with their shortcuts and enable states.
IconButton {
    id: control

    icon: "menu"
    size: 30
    help: "Меню"
    onClicked: popup.open()

    B.Popup {
        id: popup
        y: control.height + 4
        x: 0
        padding: 5
        width: 290
        modal: false
        focus: true
        closePolicy: B.Popup.CloseOnEscape | B.Popup.CloseOnPressOutside

        background: Rectangle {
            radius: 10
            color: Pal.pop
            border.width: 1
            border.color: Pal.edge
        }
        contentItem: Column {
            Accessible.role: Accessible.PopupMenu
            Accessible.name: "Меню"
            Repeater {
                model: popup.visible ? Logic.menuEntries(Actions.commands || []) : []
                Loader {
                    required property var modelData
                    width: popup.availableWidth
                    sourceComponent: modelData.separator ? separator : item
                    property var entry: modelData
                }
            }
        }
    }
    Component {
        id: separator
        Item {
            height: 9
            Rectangle { anchors.centerIn: parent; width: parent.width - 12; height: 1; color: Pal.line2 }
        }
    }
    Component {
        id: item
        PressScale {
            id: row
            readonly property var entry: parent ? parent.entry : ({})
            text: entry.title || ""
            enabled: entry.enabled === true
            height: 28
            pressedScale: 1
            Accessible.role: Accessible.MenuItem
            onClicked: {
                popup.close();
                Actions.runCommand(entry.id);
            }
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: row.hovered && row.enabled ? Pal.blue : "transparent"
            }
            T {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: row.text
                color: row.hovered && row.enabled ? "#FFFFFF" : Pal.text
                Accessible.ignored: true
            }
            T {
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: row.entry.shortcut || ""
                color: row.hovered && row.enabled ? "#FFFFFF" : Pal.muted
                Accessible.ignored: true
            }
        }
    }
}
