import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import Tessaro.Model
import "pages_logic.js" as Pages
import "../vpn/vpn_logic.js" as Vpn

// One subscription: status dot, title, detail line, "используется" or "Использовать", and its menu.
FormRow {
    id: root

    property var sub: ({})
    // Advances every minute while shown so the remaining time stays current.
    property int tick: 0
    Timer {
        interval: 60 * 1000
        repeat: true
        running: root.visible
        onTriggered: root.tick++
    }
    readonly property bool current: sub.key === AppModel.subscriptions.currentKey
    readonly property bool live: !sub.blocked && !Vpn.isExpired(sub, Date.now())
    readonly property var menuItems: Pages.subMenu(sub)

    title: Pages.subRowTitle(sub)
    detail: (tick, Pages.subDetail(sub, Date.now(), Fmt.leftText, Fmt.formatDate))

    leading: Rectangle {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: 8
        height: 8
        radius: 4
        color: root.current ? Theme.Pal.green : root.live ? Theme.Pal.blue : Theme.Pal.red
    }

    T {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.current
        text: "используется"
        color: Theme.Pal.green
        font.pixelSize: 12
    }
    PcButton {
        anchors.verticalCenter: parent.verticalCenter
        visible: !root.current
        kind: "subtle"
        small: true
        text: "Использовать"
        onClicked: Actions.selectSub(root.sub.key)
    }
    IconButton {
        anchors.verticalCenter: parent.verticalCenter
        icon: "menu"
        help: "Действия с подпиской"
        onClicked: menu.popup()
    }

    MouseArea {
        parent: root
        anchors.fill: parent
        z: -1
        acceptedButtons: Qt.RightButton
        onClicked: menu.popup()
    }

    PopMenu {
        id: menu
        PopItem {
            text: "Скопировать ссылку"
            enabled: root.menuItems.copy
            visible: enabled
            onTriggered: {
                Actions.copyText(root.sub.sub)
                AppModel.toast("Скопировано")
            }
        }
        PopItem {
            text: "Подключить телефон (QR)"
            enabled: root.menuItems.qr
            visible: enabled
            onTriggered: Actions.setModal(AppModel.Qr, root.sub.sub)
        }
        PopSeparator {
            visible: root.menuItems.remove
        }
        PopItem {
            text: "Удалить"
            enabled: root.menuItems.remove
            visible: enabled
            danger: true
            onTriggered: Actions.deleteLocal(root.sub.key.substring("LOCAL:".length))
        }
    }
}
