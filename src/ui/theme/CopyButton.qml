import QtQuick
import Tessaro
import Tessaro.Model

// Puts `copyText` on the system clipboard and says so for 2 seconds before showing `title` again.
PressScale {
    id: control

    property string copyText
    property string title
    property bool copied: false

    text: copied ? "Скопировано" : title
    implicitHeight: 30
    implicitWidth: row.implicitWidth + 24
    onClicked: {
        Actions.copyText(control.copyText);
        copied = true;
        done.restart();
    }

    Timer {
        id: done
        interval: 2000
        onTriggered: control.copied = false
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.hovered ? Pal.fill2 : Pal.fill
        border.width: 1
        border.color: Pal.line
    }
    Item {
        anchors.fill: parent
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Ic {
                anchors.verticalCenter: parent.verticalCenter
                name: control.copied ? "check" : "copy"
                size: 14
                color: control.copied ? Pal.green : Pal.text
            }
            T {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font.pixelSize: 13
                Accessible.ignored: true
            }
        }
    }
}
