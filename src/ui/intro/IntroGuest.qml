import QtQuick
import Tessaro
import Tessaro.Model

// The way past the account: remembers the guest choice and opens the main window.
Column {
    id: root

    spacing: 4

    T {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Подписку можно добавить по ключу или ссылке — вход не обязателен"
        color: Pal.muted
        font.pixelSize: 12
    }
    PressScale {
        id: guest
        objectName: "guestButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Продолжить без аккаунта"
        implicitWidth: label.implicitWidth + 20
        implicitHeight: 30
        pressedScale: 0.96
        onClicked: Actions.guest()
        T {
            id: label
            anchors.fill: parent
            text: guest.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: guest.hovered ? Pal.bluePress : Pal.blue
            font.pixelSize: 13
            font.weight: Font.Medium
            Accessible.ignored: true
        }
    }
}
