import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import Tessaro.Model
import "vpn_logic.js" as Vpn

// What is happening, in words, under the dial; in the error state also the ways out.
Column {
    id: root

    property string dialState: "off"
    property bool hasSub: false

    // Ticks once a second while connected and seen so the clock line stays current (and catches up
    // at once when the window comes back).
    property int tick: 0
    Timer {
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: root.dialState === "on" && root.visible && Theme.Pal.windowSeen
        onTriggered: root.tick++
    }

    readonly property var status: Vpn.status(dialState, hasSub, AppModel.account.signedIn, AppModel.connection.error,
                                             dialState === "on" ? (tick, Fmt.clockText(AppModel.connection.connectedAt)) : "",
                                             AppModel.connection.internetBlocked)

    spacing: 6

    T {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.status.title
        color: Theme.Pal.text
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }

    T {
        width: Math.min(implicitWidth, root.width)
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.dialState !== "on"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.status.line
        color: root.dialState === "error" ? Theme.Pal.red : Theme.Pal.muted
        font.pixelSize: root.dialState === "error" ? 13 : 14
    }
    TabularText {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.dialState === "on"
        text: root.status.line
        color: Theme.Pal.muted
        pixelSize: 14
    }

    Item { width: 1; height: 6; visible: root.dialState === "error" }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        visible: root.dialState === "error"

        PcButton {
            visible: AppModel.connection.helperCanFix
            kind: "primary"
            small: true
            icon: "arrow.clockwise"
            text: "Установить помощника"
            onClicked: Actions.installHelper()
        }
        PcButton {
            visible: AppModel.connection.errorCode === "cores_missing"
            kind: "primary"
            small: true
            text: "Подробнее"
            onClicked: Actions.setModal(AppModel.CoresHelp)
        }
        PcButton {
            kind: "secondary"
            small: true
            icon: "bubble.left"
            text: "Написать в поддержку"
            onClicked: Actions.openSupport()
        }
    }
}
