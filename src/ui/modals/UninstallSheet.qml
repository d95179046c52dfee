import QtQuick
import Tessaro
import Tessaro.Model
import "modals_logic.js" as Logic

// Confirms removing the whole product. The delete button unlocks after a 3-second countdown that
// starts afresh every time the sheet opens.
Item {
    id: root

    property int secondsLeft: 3
    property bool busy: false

    signal done

    implicitHeight: column.implicitHeight

    function remove() {
        if (secondsLeft > 0 || busy)
            return;
        busy = true;
        Actions.uninstall().then(function () {
            root.busy = false;
        });
    }

    Timer {
        objectName: "countdown"
        interval: 1000
        repeat: true
        running: root.secondsLeft > 0
        onTriggered: root.secondsLeft -= 1
    }

    Column {
        id: column
        width: root.width
        spacing: 20

        SheetTitle {
            width: parent.width
            text: "Точно ли вы хотите удалить приложение?"
            sub: "Tessaro и помощник VPN будут удалены с компьютера, VPN отключится. Подписка останется в аккаунте — приложение можно установить снова с сайта."
        }

        SheetButtons {
            width: parent.width
            actionKind: "danger"
            actionText: Logic.uninstallLabel(root.secondsLeft, root.busy)
            actionEnabled: root.secondsLeft === 0 && !root.busy
            onCancel: root.done()
            onAction: root.remove()
        }
    }
}
