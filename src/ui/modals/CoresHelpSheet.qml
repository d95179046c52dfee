import QtQuick
import Tessaro
import Tessaro.Model
import QtQuick.Controls.Basic as B

// Where to get Xray and sing-box and where Tessaro looks for them.
Item {
    id: root

    property real maxHeight: 600

    signal done

    implicitHeight: Math.min(maxHeight, header.implicitHeight + body.implicitHeight + buttons.implicitHeight + 2 * 16)

    SheetTitle {
        id: header
        width: root.width
        text: "Где взять ядра VPN"
    }

    B.ScrollView {
        id: scroller
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.bottom: buttons.top
        anchors.bottomMargin: 16
        width: root.width
        contentWidth: availableWidth
        clip: true

        T {
            id: body
            objectName: "coresHelpText"
            width: scroller.availableWidth
            wrapMode: Text.WordWrap
            lineHeight: 1.12
            text: AppModel.connection.coresHelp
            font.pixelSize: 13
        }
    }

    SheetButtons {
        id: buttons
        anchors.bottom: parent.bottom
        width: root.width
        showCancel: false
        actionText: "Понятно"
        onAction: root.done()
    }
}
