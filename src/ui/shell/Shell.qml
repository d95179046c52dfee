import QtQuick
import Tessaro
import Tessaro.Model
import "../vpn/model_values.js" as M
import "shell_logic.js" as Logic
import "../vpn/vpn_logic.js" as Vpn

// Full mode: the sidebar and the page of the current tab over the animated background, with the
// update bar while an update is offered.
Item {
    id: root

    readonly property string tabName: Object.keys(M.tabs)[AppModel.tab] || "vpn"
    readonly property bool hasSub: !!AppModel.currentSub.key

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
            vpnState: Vpn.displayedState(M.stateName(AppModel.vpnState), root.hasSub)
            dim: root.tabName === "vpn" ? 1 : 0.35
        }

        // One view per tab, made when first shown and kept, so switching back keeps its state.
        Repeater {
            model: ["vpn", "subs", "telegram", "settings", "account"]
            NamedView {
                required property string modelData
                anchors.fill: parent
                readonly property bool current: root.tabName === modelData
                property bool wanted: false
                onCurrentChanged: if (current) wanted = true
                Component.onCompleted: wanted = current
                visible: current
                file: wanted ? Logic.views[modelData] : ""
            }
        }

        UpdateBar {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            visible: AppModel.update.version !== undefined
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
