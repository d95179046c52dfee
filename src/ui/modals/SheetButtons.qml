import QtQuick
import Tessaro

// The bottom row of a sheet: "Отмена" and the sheet's own action, aligned to the right.
Item {
    id: root

    property string actionText
    property string actionKind: "primary"
    property bool actionEnabled: true
    property bool showCancel: true
    property string cancelText: "Отмена"

    signal cancel
    signal action

    implicitHeight: 36

    Row {
        anchors.right: parent.right
        spacing: 10
        PcButton {
            objectName: "cancelButton"
            visible: root.showCancel
            kind: "secondary"
            text: root.cancelText
            onClicked: root.cancel()
        }
        PcButton {
            objectName: "actionButton"
            kind: root.actionKind
            text: root.actionText
            enabled: root.actionEnabled
            onClicked: root.action()
        }
    }
}
