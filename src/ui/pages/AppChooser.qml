import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import QtQuick.Controls
import Tessaro.Model

// Picks installed programs (desktop entries) for the list of programs without VPN: name and icon
// shown, several at once; `chosen` receives their executable names.
Popup {
    id: root

    signal chosen(var executables)

    // Read only while open: the list is large, and a closed chooser needs none of it.
    readonly property var apps: visible ? AppModel.splitTunnel.installed : []
    property var picked: ({})
    property string filter: ""

    modal: true
    focus: true
    padding: 0
    width: 380
    height: 460
    anchors.centerIn: Overlay.overlay

    onAboutToShow: {
        picked = {}
        filter = ""
        search.text = ""
    }

    function toggle(executable) {
        const next = Object.assign({}, picked)
        if (next[executable])
            delete next[executable]
        else
            next[executable] = true
        picked = next
    }

    readonly property var shown: apps.filter(a => filter === ""
                                             || a.name.toLowerCase().indexOf(filter.toLowerCase()) >= 0
                                             || a.executable.toLowerCase().indexOf(filter.toLowerCase()) >= 0)
    readonly property int count: Object.keys(picked).length

    background: Rectangle {
        radius: 16
        color: Theme.Pal.pop
        border.color: Theme.Pal.edge
    }

    // Laid into the popup's own content item rather than replacing it: a replacement is built lazily
    // (a deferred property), which the ids inside would defeat.
    Item {
        anchors.fill: parent
        T {
            id: heading
            x: 16
            y: 14
            text: "Выбрать программу"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        TextField {
            id: search
            anchors.top: heading.bottom
            anchors.topMargin: 10
            x: 16
            width: parent.width - 32
            placeholderText: "Поиск"
            color: Theme.Pal.text
            font.family: "Rubik"
            font.pixelSize: 13
            onTextChanged: root.filter = text
            background: Rectangle { radius: 8; color: Theme.Pal.fill; border.color: Theme.Pal.line }
        }
        PickList {
            id: list
            anchors.top: search.bottom
            anchors.topMargin: 8
            anchors.bottom: buttons.top
            anchors.bottomMargin: 8
            width: parent.width
            clip: true
            model: root.shown
            picked: root.picked
            onToggled: executable => root.toggle(executable)
            ScrollBar.vertical: ScrollBar {
                id: listBar
                Accessible.ignored: A11y.hidden(listBar)
            }
            delegate: Item {
                id: row
                required property var modelData
                readonly property PickList pickList: ListView.view as PickList
                readonly property bool on: !!pickList.picked[modelData.executable]
                width: pickList.width
                height: 40
                Accessible.role: Accessible.CheckBox
                Accessible.name: modelData.name
                Accessible.checkable: true
                Accessible.checked: on
                Accessible.onToggleAction: row.flip()
                Accessible.onPressAction: row.flip()
                Accessible.ignored: A11y.hidden(row)
                activeFocusOnTab: !A11y.hidden(row)
                Keys.onSpacePressed: row.flip()
                Keys.onReturnPressed: row.flip()
                function flip() {
                    row.pickList.toggled(row.modelData.executable);
                }
                FocusRing {
                    inset: 0
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    radius: 8
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    radius: 8
                    color: row.on ? Theme.Pal.blueTint : area.containsMouse ? Theme.Pal.fill : "transparent"
                }
                ProgramIcon {
                    id: ico
                    x: 18
                    anchors.verticalCenter: parent.verticalCenter
                    icon: row.modelData.icon
                    label: row.modelData.name
                }
                T {
                    anchors.left: ico.right
                    anchors.leftMargin: 10
                    anchors.right: mark.left
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: row.modelData.name
                    font.pixelSize: 13
                }
                Ic {
                    id: mark
                    anchors.right: parent.right
                    anchors.rightMargin: 18
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    size: 16
                    color: Theme.Pal.blue
                    opacity: row.on ? 1 : 0
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: row.flip()
                }
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            spacing: 8
            PcButton {
                kind: "secondary"
                small: true
                text: "Отмена"
                onClicked: root.close()
            }
            PcButton {
                kind: "primary"
                small: true
                enabled: root.count > 0
                text: "Добавить"
                onClicked: {
                    root.chosen(Object.keys(root.picked))
                    root.close()
                }
            }
        }
    }
}
