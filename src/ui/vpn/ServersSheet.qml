import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import QtQuick.Controls
import Tessaro.Model
import "vpn_logic.js" as Vpn

// The pull-up sheet of the current subscription's servers. Collapsed it shows the chosen server;
// open it grows to `fullHeight` and lists them all.
Rectangle {
    id: root

    property var sub: AppModel.subscriptions.current
    property real fullHeight: 400
    readonly property bool open: AppModel.sheetOpen
    readonly property real collapsedHeight: header.height + 60

    height: open ? fullHeight : collapsedHeight
    Behavior on height {
        enabled: !AppModel.lowPower
        NumberAnimation { duration: 260; easing.type: Easing.OutCubic }
    }

    radius: 20
    color: Theme.Pal.pop
    border.color: Theme.Pal.edge
    border.width: 1
    clip: true

    // Advances every minute so the remaining time stays current.
    property int tick: 0
    Timer {
        interval: 60 * 1000
        repeat: true
        running: root.visible
        onTriggered: root.tick++
    }

    readonly property bool hasChosen: AppModel.servers.chosenName !== ""
    readonly property bool loading: AppModel.servers.count === 0 && !AppModel.servers.failed

    function choose(name) {
        Actions.chooseServer(name).then(function () { closeLater.restart() })
    }
    Timer {
        id: closeLater
        interval: 120
        onTriggered: AppModel.sheetOpen = false
    }

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 58

        Accessible.role: Accessible.Button
        Accessible.name: Vpn.subTitle(root.sub)
        Accessible.ignored: A11y.hidden(header)
        Accessible.onPressAction: header.toggle()
        activeFocusOnTab: !A11y.hidden(header)
        Keys.onSpacePressed: header.toggle()
        Keys.onReturnPressed: header.toggle()
        Keys.onEnterPressed: header.toggle()

        function toggle() {
            AppModel.sheetOpen = !AppModel.sheetOpen;
        }

        FocusRing {
            inset: 2
            radius: 12
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: header.toggle()
        }

        Column {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: tools.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            T {
                width: parent.width
                elide: Text.ElideRight
                text: Vpn.subTitle(root.sub)
                color: Theme.Pal.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            T {
                width: parent.width
                elide: Text.ElideRight
                text: (root.tick, Vpn.subLine(root.sub, Fmt.leftText))
                color: Theme.Pal.muted
                font.pixelSize: 12
            }
        }

        Row {
            id: tools
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            IconButton {
                id: crown
                visible: AppModel.subscriptions.canSwitch
                icon: "crown"
                help: "Выбрать подписку"
                onClicked: picker.open()
            }
            IconButton {
                icon: "refresh"
                help: "Обновить список серверов"
                onClicked: Actions.loadServers(true)
            }
            IconButton {
                icon: "settings"
                help: "Настройки подключения"
                onClicked: AppModel.tab = AppModel.Settings
            }
        }

        Popup {
            id: picker
            x: tools.x + crown.x + crown.width - width
            y: -height - 6
            padding: 6
            background: Rectangle {
                radius: 14
                color: Theme.Pal.pop
                border.color: Theme.Pal.edge
            }
            contentItem: SubsPicker {
                tick: root.tick
                onDone: picker.close()
            }
        }
    }

    Rectangle {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: 1
        color: Theme.Pal.line
    }

    // Collapsed: the chosen server, which opens the sheet.
    ServerRow {
        anchors.top: header.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 4
        visible: !root.open && root.hasChosen
        name: AppModel.servers.chosenName
        country: AppModel.servers.chosenCountry
        ping: AppModel.servers.chosenPing
        chosen: true
        current: true
        onActivated: AppModel.sheetOpen = true
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4
        visible: root.open || !root.hasChosen

        // Placeholders exist only while the list loads.
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            visible: root.loading
            Repeater {
                model: root.loading ? 4 : 0
                Shimmer {
                    width: parent.width
                    still: Theme.Pal.reduceMotion
                }
            }
        }

        T {
            anchors.centerIn: parent
            visible: AppModel.servers.failed
            text: "Не удалось загрузить серверы — нажмите ⟳"
            color: Theme.Pal.muted
            font.pixelSize: 13
        }

        ListView {
            id: list
            objectName: "serverList"
            anchors.fill: parent
            visible: !root.loading && !AppModel.servers.failed
            clip: true
            model: AppModel.servers
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                id: listBar
                Accessible.ignored: A11y.hidden(listBar)
            }
            onContentYChanged: {
                AppModel.sheetAtTop = contentY - originY <= 2;
                Theme.Pal.scrolling = true;
                settled.restart();
            }
            // A list removed while it moves (the window turned to the mini view) leaves no scroll behind.
            Component.onDestruction: Theme.Pal.scrolling = false
            // The list has come to rest when it has not moved for this long.
            Timer {
                id: settled
                interval: 300
                onTriggered: Theme.Pal.scrolling = false
            }
            // What the subscription held that is not in the list ("1 сервер пропущен: hysteria2 …").
            header: T {
                width: ListView.view.width
                height: text ? implicitHeight + 10 : 0
                leftPadding: 16
                rightPadding: 16
                topPadding: 4
                wrapMode: Text.Wrap
                text: AppModel.servers.note
                color: Theme.Pal.muted
                font.pixelSize: 12
            }
            delegate: ServerRow {
                required name
                required country
                required proto
                required ping
                required chosen
                width: ListView.view.width
                // The list lies in `body`, directly in the sheet.
                onActivated: (ListView.view.parent.parent as ServersSheet).choose(name)
            }
        }
    }
}
