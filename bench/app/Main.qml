import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 920
    height: 620
    visible: true
    title: "Bare window"

    Label {
        anchors.centerIn: parent
        text: "Tessaro"
    }
}
