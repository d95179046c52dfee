import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import Tessaro.Model
import "vpn_logic.js" as Vpn

// One server of the sheet: flag, name, protocol or hint, latency and the choice mark.
Item {
    id: root

    // The server: a row of AppModel.servers.
    property string name: ""
    property string country: ""
    property string proto: ""
    property var ping: undefined // milliseconds; undefined until measured
    property bool chosen: false
    property bool current: false // the collapsed sheet's form
    signal activated()

    implicitHeight: 52

    Accessible.role: Accessible.Button
    Accessible.name: root.name
    Accessible.ignored: A11y.hidden(root)
    Accessible.onPressAction: root.activated()
    activeFocusOnTab: !A11y.hidden(root)
    Keys.onSpacePressed: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onEnterPressed: root.activated()
    Keys.onMenuPressed: root.showMenu(40, root.height)

    // The row's menu at (x, y) in the row.
    function showMenu(x, y) {
        (menuComponent.createObject(root) as PopMenu).popup(root, x, y);
    }

    FocusRing {
        inset: 1
        radius: 12
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: area.containsMouse ? Theme.Pal.fill : "transparent"
    }

    FlagView {
        id: flag
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        code: root.country
        name: root.name
        size: 28
    }

    Column {
        anchors.left: flag.right
        anchors.leftMargin: 10
        anchors.right: side.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Row {
            width: parent.width
            spacing: 6
            T {
                id: title
                width: Math.min(implicitWidth, parent.width - (pill.visible ? pill.width + 6 : 0))
                elide: Text.ElideRight
                text: root.name
                color: Theme.Pal.text
                font.pixelSize: 14
            }
            Pill {
                id: pill
                anchors.verticalCenter: title.verticalCenter
                visible: Vpn.recommended(root.name)
                text: "Рекомендуется"
                fg: Theme.Pal.orange
                bgColor: Qt.rgba(Theme.Pal.orange.r, Theme.Pal.orange.g, Theme.Pal.orange.b, 0.16)
            }
        }
        T {
            width: parent.width
            elide: Text.ElideRight
            text: root.current ? "Листайте вниз или нажмите — все страны" : root.proto
            color: Theme.Pal.muted
            font.pixelSize: 12
        }
    }

    Row {
        id: side
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        PingText {
            anchors.verticalCenter: parent.verticalCenter
            ms: root.ping
            done: AppModel.servers.pingDone
        }
        T {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.current
            text: "Все страны"
            color: Theme.Pal.muted
            font.pixelSize: 12
        }
        Ic {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.current
            name: "chevronDown"
            size: 14
            color: Theme.Pal.muted
        }
        Ic {
            id: chosenMark
            anchors.verticalCenter: parent.verticalCenter
            visible: root.chosen && !root.current
            name: "check"
            size: 16
            color: Theme.Pal.blue
            Accessible.name: "Выбрано"
            Accessible.ignored: A11y.hidden(chosenMark)
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: function (mouse) {
            if (mouse.button === Qt.RightButton)
                root.showMenu(mouse.x, mouse.y)
            else
                root.activated()
        }
    }

    // Made when asked for: a list of a thousand rows carries no menus nobody opened.
    Component {
        id: menuComponent
        PopMenu {
            id: menu
            readonly property ServerRow row: parent as ServerRow // made with the row as its parent
            onClosed: destroy()
            PopItem {
                text: menu.row.chosen ? "Выбрано" : "Выбрать эту страну"
                enabled: !menu.row.chosen
                onTriggered: menu.row.activated()
            }
            PopItem {
                text: "Обновить список серверов"
                onTriggered: Actions.loadServers(true)
            }
        }
    }
}
