import QtQuick
import Tessaro
import Tessaro.Model
import "shell_logic.js" as Logic

// Live traffic: download and upload rates and the session total.
Rectangle {
    id: root

    property real down: AppModel.connection.down
    property real up: AppModel.connection.up
    property real total: AppModel.connection.total
    readonly property var rows: Logic.trafficRows(down, up, total, (n, perSec) => Fmt.bytesText(n, perSec))

    implicitHeight: column.implicitHeight + 20
    radius: 12
    color: Pal.panel
    border.width: 1
    border.color: Pal.line

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6

        Repeater {
            model: root.rows
            Item {
                id: trafficRow
                required property var modelData
                width: parent.width // repeated into `column`
                height: 16
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + " " + modelData.value
                Accessible.ignored: A11y.hidden(trafficRow)

                Ic {
                    id: icon
                    anchors.verticalCenter: parent.verticalCenter
                    name: trafficRow.modelData.icon
                    size: 12
                    color: Pal.muted
                }
                T {
                    anchors.left: parent.left
                    anchors.leftMargin: 18
                    anchors.verticalCenter: parent.verticalCenter
                    text: trafficRow.modelData.label
                    color: Pal.muted
                    font.pixelSize: 12
                    Accessible.ignored: true
                }
                T {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: trafficRow.modelData.value
                    font.pixelSize: 12
                    Accessible.ignored: true
                }
            }
        }
    }
}
