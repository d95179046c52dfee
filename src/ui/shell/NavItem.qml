import QtQuick
import Tessaro
import Tessaro.Model

// One navigation row: animated icon, title and optional pill; the current tab is highlighted.
PressScale {
    id: control

    property string tabName
    property string title
    property string icon
    property string pill
    property int taps: 0

    readonly property bool current: Actions.tabName === tabName

    text: title
    implicitHeight: 36
    pressedScale: 0.98
    focusRadius: 13
    Accessible.role: Accessible.PageTab
    Accessible.selected: current
    onClicked: {
        taps++;
        Actions.showTab(tabName);
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: control.current ? Pal.fill : control.hovered ? Qt.rgba(Pal.fill.r, Pal.fill.g, Pal.fill.b, 0.55) : "transparent"
    }
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        AnimIc {
            anchors.verticalCenter: parent.verticalCenter
            name: control.icon
            size: 17
            color: control.current ? Pal.blue : Pal.muted
            trigger: control.taps
            effect: true
        }
        T {
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            font.pixelSize: 14
            font.weight: control.current ? Font.Medium : Font.Normal
            Accessible.ignored: true
        }
        Pill {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.pill !== ""
            text: control.pill
            fg: Pal.green
            bgColor: Qt.rgba(Pal.green.r, Pal.green.g, Pal.green.b, 0.16)
        }
    }
}
