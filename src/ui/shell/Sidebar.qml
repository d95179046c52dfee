import QtQuick
import Tessaro
import Tessaro.Model
import "shell_logic.js" as Logic

// The sidebar: header (window buttons, logo, the application menu and "collapse"), navigation,
// traffic and the account entry.
Rectangle {
    id: root

    color: Pal.side

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        spacing: 4

        Item {
            id: header
            width: parent.width
            height: 28

            // Dragging the header moves the window.
            MouseArea {
                anchors.fill: parent
                onPressed: root.Window.window.startSystemMove()
                onDoubleClicked: {
                    const w = root.Window.window;
                    if (w.visibility === Window.Maximized) w.showNormal(); else w.showMaximized();
                }
            }
            WindowButtons {
                id: windowButtons
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
            }
            LogoView {
                anchors.left: windowButtons.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                size: 20
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                AppMenuButton {}
                IconButton {
                    icon: "collapse"
                    size: 30
                    help: "Свернуть в квадратик (" + Logic.shortcutOf(Actions.commands || [], "view") + ")"
                    onClicked: AppModel.view = AppModel.Mini
                }
            }
        }

        Item { width: 1; height: 10 }

        Item {
            width: parent.width
            height: Logic.navigation.length * 40
            Repeater {
                model: Logic.navigation
                NavItem {
                    required property var modelData
                    required property int index
                    y: index * 40
                    width: parent.width
                    height: 36
                    tabName: modelData.tab
                    title: modelData.title
                    icon: modelData.icon
                    pill: modelData.pill
                }
            }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        spacing: 6

        TrafficBox { width: parent.width }
        WhoMini { width: parent.width }
    }
}
