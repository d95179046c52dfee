import QtQuick
import Tessaro
import Tessaro.Model
import "vpn_logic.js" as Vpn

// The first tab: the dial, the state in words, the routing mode, help without a subscription and the
// servers sheet. No background of its own: the shell draws the waves behind it.
Item {
    id: page

    readonly property bool hasSub: AppModel.subscriptions.currentKey !== ""
    readonly property string shown: AppModel.connection.shownStateName

    Component.onCompleted: Actions.loadServers(false)
    onVisibleChanged: if (visible) Actions.loadServers(false)

    // The wheel and Escape act only while this page is what the user sees.
    readonly property bool watching: visible && AppModel.tab === AppModel.Vpn
                                     && AppModel.view === AppModel.Full && AppModel.modalName === "" && hasSub

    property real sheetChangedMs: -1e15
    property var gesture: Vpn.newGesture()
    Connections {
        target: AppModel
        function onSheetOpenChanged() { page.sheetChangedMs = Date.now() }
    }

    Shortcut {
        sequence: "Escape"
        enabled: page.visible && AppModel.sheetOpen && A11y.dialog === null
        onActivated: AppModel.sheetOpen = false
    }

    // First in the file, so Tab reaches it first: it is read first, at the top.
    ToolButton {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 14
        icon: "plus"
        title: "Добавить"
        help: "Добавить подписку по ключу или ссылке"
        onClicked: Actions.setModal(AppModel.AddKey)
    }

    Column {
        id: content
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: Math.max(24, (page.height - (page.hasSub ? sheet.collapsedHeight + 16 : 0)
                                         - implicitHeight) / 2 - 10)
        width: Math.min(560, page.width - 40)
        spacing: 14

        Dial {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        StatusBlock {
            width: parent.width
            dialState: page.shown
            hasSub: page.hasSub
        }
        ModeLink {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Item { width: 1; height: 4; visible: !page.hasSub }
        NoSubActions {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !page.hasSub
        }
    }

    ServersSheet {
        id: sheet
        visible: page.hasSub
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(560, page.width - 40)
        fullHeight: page.height - 76 // below the add button
    }

    // Sees every wheel event over the page before the views below it; passes on what it does not use.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: function (wheel) {
            const dy = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 8
            const action = Vpn.wheel(page.gesture, {
                dy: dy,
                nowMs: Date.now(),
                momentum: wheel.phase === Qt.ScrollMomentum,
                ended: wheel.phase === Qt.ScrollEnd,
                eligible: page.watching,
                sheetOpen: AppModel.sheetOpen,
                sheetAtTop: AppModel.sheetAtTop,
                sheetChangedMs: page.sheetChangedMs
            })
            if (action === "open")
                AppModel.sheetOpen = true
            else if (action === "close")
                AppModel.sheetOpen = false
            wheel.accepted = action === "open"
        }
    }
}
