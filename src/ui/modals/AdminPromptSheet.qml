import QtQuick
import Tessaro

// Says why the system is about to ask for the administrator's password; shown while its dialog is open.
Row {
    id: root

    property string text

    spacing: 14

    Rectangle {
        id: badge
        width: 40
        height: 40
        radius: 20
        color: Pal.blueTint
        anchors.verticalCenter: parent.verticalCenter
        Ic {
            anchors.centerIn: parent
            name: "lock"
            size: 19
            color: Pal.blue
        }
    }
    T {
        id: message
        objectName: "adminPromptText"
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - badge.width - spinner.width - 2 * root.spacing
        wrapMode: Text.WordWrap
        lineHeight: 1.1
        text: root.text
        font.pixelSize: 13
        Accessible.role: Accessible.AlertMessage
    }
    IntroSpinner {
        id: spinner
        anchors.verticalCenter: parent.verticalCenter
        size: 16
    }
}
