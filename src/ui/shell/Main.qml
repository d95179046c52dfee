import QtQuick
import QtQuick.Window
import Tessaro

// The one main window. C++ shows, hides and sizes it; the content is the root view.
Window {
    id: window
    title: "Tessaro"
    width: 920
    height: 620
    minimumWidth: 780
    minimumHeight: 540
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "#000000"

    Text {
        anchors.centerIn: parent
        color: "#F5F5F7"
        text: "Подключение"
        font.family: "Rubik"
        font.pixelSize: 18
    }
}
