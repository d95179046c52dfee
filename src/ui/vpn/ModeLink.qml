import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import Tessaro.Model
import "vpn_logic.js" as Vpn

// The routing mode and how many programs bypass the VPN; leads to the settings.
Item {
    id: root

    readonly property int excluded: AppModel.splitTunnel.excludedApps.length
    readonly property string label: Vpn.modeText(excluded, Fmt.plural(excluded, "программа", "программы", "программ"))

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8

    Accessible.role: Accessible.Link
    Accessible.name: label
    Accessible.ignored: A11y.hidden(root)
    Accessible.onPressAction: root.open()
    activeFocusOnTab: !A11y.hidden(root)
    Keys.onSpacePressed: root.open()
    Keys.onReturnPressed: root.open()
    Keys.onEnterPressed: root.open()

    function open() {
        AppModel.tab = AppModel.Settings;
    }

    FocusRing {
        inset: 0
        radius: height / 2
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Ic {
            anchors.verticalCenter: parent.verticalCenter
            name: "globe"
            size: 14
            color: Theme.Pal.muted
        }
        T {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            color: area.containsMouse ? Theme.Pal.text : Theme.Pal.muted
            font.pixelSize: 13
            Accessible.ignored: true
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.open()
    }
}
