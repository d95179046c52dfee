import QtQuick
import Tessaro
import QtQuick.Controls.Basic as B
import Tessaro.Model
import "modals_logic.js" as Logic

// Pick programs running now that should bypass the VPN.
FocusScope {
    id: root

    property real maxHeight: 600
    // {name, icon, executable} of the running programs; a fresh scan is asked for when the sheet opens.
    property var apps: AppModel.splitTunnel.running
    // Executable names of the picked programs.
    property var picked: ({})
    readonly property int pickedCount: Object.keys(picked).length
    property alias query: search.text
    readonly property var shown: Logic.filterApps(apps, query)

    signal done

    implicitHeight: Math.min(maxHeight, column.implicitHeight)

    Component.onCompleted: {
        AppModel.splitTunnel.refresh();
        search.forceActiveFocus();
    }

    function toggle(executable) {
        const next = Object.assign({}, picked);
        if (next[executable])
            delete next[executable];
        else
            next[executable] = true;
        picked = next;
    }

    function add() {
        Actions.addApps(Object.keys(picked));
        done();
    }

    Column {
        id: column
        width: root.width
        spacing: 14

        SheetTitle {
            width: parent.width
            text: "Запущенные программы"
            sub: "Отметьте те, что должны работать без VPN."
        }

        B.TextField {
            id: search
            objectName: "searchField"
            width: parent.width
            height: 34
            placeholderText: "Поиск"
            placeholderTextColor: Pal.faint
            color: Pal.text
            selectionColor: Pal.blue
            selectedTextColor: "#FFFFFF"
            font.family: "Rubik"
            font.pixelSize: 13
            leftPadding: 12
            rightPadding: 12
            Accessible.name: "Поиск"
            background: Rectangle {
                radius: 10
                color: Pal.fill
                border.width: 1
                border.color: search.activeFocus ? Pal.blue : Pal.line2
            }
        }

        Rectangle {
            width: parent.width
            height: Math.max(120, Math.min(list.contentHeight + 8,
                                           root.maxHeight - 34 - 36 - 3 * 14 - 60))
            radius: 12
            color: Pal.panel
            border.width: 1
            border.color: Pal.line

            PickList {
                id: list
                objectName: "appList"
                anchors.fill: parent
                anchors.margins: 4
                clip: true
                model: root.shown
                picked: root.picked
                onToggled: executable => root.toggle(executable)
                boundsBehavior: Flickable.StopAtBounds
                B.ScrollBar.vertical: B.ScrollBar {
                    id: listBar
                    Accessible.ignored: A11y.hidden(listBar)
                }

                delegate: RunningAppRow {
                    required property var modelData
                    readonly property PickList pickList: ListView.view as PickList
                    width: ListView.view.width
                    app: modelData
                    picked: pickList.picked[modelData.executable] === true
                    onClicked: pickList.toggled(modelData.executable)
                }
            }

            T {
                objectName: "emptyText"
                anchors.centerIn: parent
                width: parent.width - 40
                visible: root.shown.length === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Не нашли запущенных программ. Откройте нужную программу или выберите её в папке «Программы»."
                color: Pal.muted
                font.pixelSize: 12
            }
        }

        SheetButtons {
            width: parent.width
            actionText: "Добавить"
            actionEnabled: root.pickedCount > 0
            onCancel: root.done()
            onAction: root.add()
        }
    }
}
