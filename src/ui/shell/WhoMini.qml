import QtQuick
import Tessaro
import Tessaro.Model

// The account entry: the login, or "Войти" when signed out; opens the account tab.
PressScale {
    id: control

    property int taps: 0
    readonly property bool current: AppModel.tab === AppModel.Account

    text: AppModel.account.login ? AppModel.account.login : "Войти"
    implicitHeight: 38
    pressedScale: 0.98
    onClicked: {
        taps++;
        AppModel.tab = AppModel.Account;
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
            name: "user"
            size: 17
            color: control.current ? Pal.blue : Pal.muted
            trigger: control.taps
            effect: true
        }
        T {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font.pixelSize: 14
            elide: Text.ElideRight
            width: Math.min(implicitWidth, control.width - 50)
            Accessible.ignored: true
        }
    }
}
