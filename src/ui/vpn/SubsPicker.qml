import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import Tessaro.Model
import "vpn_logic.js" as Vpn

// The subscriptions to switch between, the current one checked.
Column {
    id: root

    property int tick: 0 // advanced by the owner to refresh the remaining times
    signal done()

    width: 260
    spacing: 2

    Repeater {
        model: AppModel.subscriptions.list
        delegate: Item {
            id: row
            required property var modelData
            readonly property SubsPicker picker: parent as SubsPicker // repeated into the column itself
            readonly property bool current: modelData.key === AppModel.subscriptions.currentKey
            width: picker.width
            height: 46

            Accessible.role: Accessible.Button
            Accessible.name: Vpn.subTitle(modelData)
            Accessible.ignored: A11y.hidden(row)
            Accessible.onPressAction: row.pick()
            activeFocusOnTab: !A11y.hidden(row)
            Keys.onSpacePressed: row.pick()
            Keys.onReturnPressed: row.pick()
            Keys.onEnterPressed: row.pick()

            FocusRing {
                inset: 0
            }

            function pick() {
                Actions.selectSub(modelData.key)
                row.picker.done()
            }

            Rectangle {
                anchors.fill: parent
                radius: 10
                color: area.containsMouse ? Theme.Pal.fill : "transparent"
            }
            Column {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.right: mark.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                T {
                    width: parent.width
                    elide: Text.ElideRight
                    text: Vpn.subTitle(row.modelData)
                    color: Theme.Pal.text
                    font.pixelSize: 14
                }
                T {
                    width: parent.width
                    elide: Text.ElideRight
                    text: (row.picker.tick, Vpn.subLine(row.modelData, Fmt.leftText))
                    color: Theme.Pal.muted
                    font.pixelSize: 12
                }
            }
            Ic {
                id: mark
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 16
                color: Theme.Pal.blue
                opacity: row.current ? 1 : 0
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: row.pick()
            }
        }
    }
}
