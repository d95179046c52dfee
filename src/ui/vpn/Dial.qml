import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import Tessaro.Model

// The power dial of the VPN page and, small, of the mini view: the load ring around the power
// button. By default it shows the model's displayed state and toggles the VPN.
Item {
    id: root

    property bool small: false
    property bool usable: AppModel.subscriptions.currentKey !== ""
    property string dialState: AppModel.connection.shownStateName
    property bool reduce: Theme.Pal.reduceMotion
    // What a click runs.
    function action() { Actions.toggle(); }

    readonly property real buttonSize: small ? 95 : 132

    implicitWidth: small ? 165 : 236
    implicitHeight: implicitWidth

    LoadRing {
        anchors.centerIn: parent
        diameter: root.buttonSize * 1.17
        lineWidth: root.buttonSize * 0.033
        dialState: root.dialState
        reduce: root.reduce
        colour: root.dialState === "on" ? Theme.Pal.on : root.dialState === "error" ? Theme.Pal.red : Theme.Pal.blue
    }

    PowerButton {
        anchors.centerIn: parent
        size: root.buttonSize
        dialState: root.dialState
        usable: root.usable
        reduce: root.reduce
        onActivated: root.action()
    }
}
