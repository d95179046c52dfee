import QtQuick
import Tessaro
import Tessaro.Model
import "shell_logic.js" as Logic

// Mini mode: the small dial, the status line, the clock while connected and the chosen server's
// flag, over the animated background. Dragging the background moves the window.
Item {
    id: root

    readonly property bool hasSub: AppModel.subscriptions.currentKey !== ""
    readonly property string shown: AppModel.connection.shownStateName

    // Ticks once a second while connected and seen so the clock stays current (and catches up at once
    // when the window comes back).
    property int tick: 0
    Timer {
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: root.shown === "on" && root.visible && Pal.windowSeen
        onTriggered: root.tick++
    }

    Waves {
        anchors.fill: parent
        vpnState: root.shown
        dim: 1
    }
    MouseArea {
        anchors.fill: parent
        onPressed: root.Window.window.startSystemMove()
    }

    IconButton {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 8
        icon: "expand"
        size: 32
        help: "Развернуть"
        onClicked: AppModel.view = AppModel.Full
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 4
        spacing: 8

        NamedView {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 130
            height: 130
            file: Logic.views.dial
            properties: ({ small: true })
        }
        T {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Logic.miniStatus(root.shown, root.hasSub)
            font.pixelSize: 14
            font.weight: Font.Medium
        }
        T {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.shown === "on"
            text: visible ? (root.tick, Fmt.clockText(AppModel.connection.connectedAt)) : ""
            color: Pal.muted
            font.pixelSize: 15
        }
    }

    PressScale {
        id: flagButton
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        width: 32
        height: 32
        visible: AppModel.servers.chosenName !== ""
        help: AppModel.servers.chosenName + " — выбрать страну"
        onClicked: {
            AppModel.sheetOpen = true;
            AppModel.tab = AppModel.Vpn;
            AppModel.view = AppModel.Full;
        }
        FlagView {
            anchors.fill: parent
            size: 32
            code: AppModel.servers.chosenCountry
            name: AppModel.servers.chosenName
        }
        Tip {
            objectName: "flagTip"
            visible: flagButton.hovered
            text: flagButton.help
        }
    }
}
