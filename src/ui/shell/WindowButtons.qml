import QtQuick
import Tessaro
import QtQuick.Window

// The window's close, minimise and zoom buttons, drawn by us in the sidebar header of the
// frameless window. Closing hides the window; the program stays in the tray.
Item {
    id: root

    readonly property bool hovered: hover.hovered
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    // Symbols appear on all three buttons while the pointer is over any of them: a handler sees the
    // hover that the buttons' own areas take, where a mouse area underneath would lose it.
    HoverHandler {
        id: hover
    }

    Row {
        id: row
        spacing: 8
        Repeater {
            model: [{
                    "help": "Закрыть",
                    "color": "#FF5F57",
                    "icon": "close"
                }, {
                    "help": "Свернуть",
                    "color": "#FEBC2E",
                    "icon": "minus"
                }, {
                    "help": "Увеличить",
                    "color": "#28C840",
                    "icon": "zoom"
                },]
            PressScale {
                id: windowButton
                required property var modelData
                required property int index
                readonly property WindowButtons buttons: parent.parent as WindowButtons // repeated into `row`
                width: 12
                height: 12
                help: modelData.help
                pressedScale: 0.9
                onClicked: {
                    if (index === 0)
                        Window.window.close();
                    else if (index === 1)
                        Window.window.showMinimized();
                    else if (Window.window.visibility === Window.Maximized)
                        Window.window.showNormal();
                    else
                        Window.window.showMaximized();
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: windowButton.modelData.color
                    border.width: 1
                    border.color: Qt.rgba(0, 0, 0, 0.12)
                }
                Ic {
                    anchors.centerIn: parent
                    visible: windowButton.buttons.hovered
                    name: windowButton.modelData.icon
                    size: 8
                    color: Qt.rgba(0, 0, 0, 0.6)
                }
            }
        }
    }
}
