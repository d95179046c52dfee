import QtQuick
import Tessaro
import Tessaro.Model

// One running program in the picker: a check box, its icon and its name.
PressScale {
    id: row

    property var app: ({})
    property bool picked: false

    height: 40
    pressedScale: 0.99
    text: app.name || ""
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: picked

    Rectangle {

        anchors.fill: parent
        radius: 8
        color: row.hovered ? Pal.fill : "transparent"
    }
    Item {
        anchors.fill: parent
        Row {
            anchors.fill: parent
            leftPadding: 10
            spacing: 10
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: 5
                color: row.picked ? Pal.blue : "transparent"
                border.width: row.picked ? 0 : 1.5
                border.color: Pal.faint
                Ic {
                    anchors.centerIn: parent
                    visible: row.picked
                    name: "check"
                    size: 13
                    color: "#FFFFFF"
                }
            }
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                Image {
                    id: icon
                    anchors.fill: parent
                    source: Actions.appIconSource(row.app.icon || "")
                    sourceSize.width: 52
                    sourceSize.height: 52
                    visible: status === Image.Ready
                    smooth: true
                    mipmap: true
                }
                AppIco {
                    visible: icon.status !== Image.Ready
                    text: row.text
                }
            }
            T {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 10 - 18 - 26 - 3 * 10
                elide: Text.ElideRight
                text: row.text
                font.pixelSize: 13
                Accessible.ignored: true
            }
        }
    }
}
