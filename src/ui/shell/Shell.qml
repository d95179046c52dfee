import QtQuick
import Tessaro
import Tessaro.Model
import "shell_logic.js" as Logic

// Full mode: the sidebar and the page of the current tab over the animated background, with the
// update bar while an update is offered.
Item {
    id: root

    readonly property string tabName: Actions.tabName
    readonly property bool hasSub: AppModel.subscriptions.currentKey !== ""
    // The room the update bar takes at the bottom of the page area; pages end above it and toasts
    // rise above it.
    readonly property real bottomInset: updateBar.visible ? updateBar.height + updateBar.anchors.bottomMargin : 0

    Sidebar {
        id: sidebar
        width: 250
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }

    Item {
        id: pageArea
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        clip: true

        Waves {
            anchors.fill: parent
            vpnState: AppModel.connection.shownStateName
            dim: root.tabName === "vpn" ? 1 : 0.35
        }

        // One view per tab, made when first shown and kept, so switching back keeps its state. They
        // end above the update bar while it is shown.
        Item {
            anchors.fill: parent
            anchors.bottomMargin: root.bottomInset
            Repeater {
                model: ["vpn", "subs", "telegram", "settings", "account"]
                NamedView {
                    required property string modelData
                    anchors.fill: parent
                    readonly property bool current: Actions.tabName === modelData
                    property bool wanted: false
                    onCurrentChanged: if (current) wanted = true
                    Component.onCompleted: wanted = current
                    visible: current
                    file: wanted ? Logic.views[modelData] : ""
                }
            }
        }

        UpdateBar {
            id: updateBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            visible: AppModel.updates.available
        }
    }

    // The page area's edge against the sidebar.
    Rectangle {
        x: sidebar.width
        width: 1
        height: parent.height
        color: Pal.line
    }
}
