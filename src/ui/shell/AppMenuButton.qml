import QtQuick
import Tessaro
import Tessaro.Model
import "shell_logic.js" as Logic

// The application's commands (what a menu bar holds elsewhere) in a menu under a header button,
// with their shortcuts and enable states.
IconButton {
    id: control

    readonly property alias menu: menu

    icon: "menu"
    size: 30
    help: "Меню"
    tipAllowed: !menu.visible
    onClicked: menu.popup(control, 0, control.height + 4)

    PopMenu {
        id: menu
        width: 290

        Repeater {
            model: Logic.menuEntries(Actions.commands || [])
            PopItem {
                required property var modelData
                text: modelData.title
                shortcut: modelData.shortcut
                enabled: modelData.enabled
                divided: modelData.divided
                onTriggered: Actions.runCommand(modelData.id)
            }
        }
    }
}
