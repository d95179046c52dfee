import QtQuick
import Tessaro
import Tessaro.Model

// Step 3: sign-in and registration happen on the website; the browser opens from here.
Item {
    id: root

    property string domain
    property string error
    property bool busy: false

    signal go(bool google)

    IntroBack {
        objectName: "backButton"
        onClicked: AppModel.account.back()
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(400, root.width - 48)
        spacing: 0

        IntroBrand {
            anchors.horizontalCenter: parent.horizontalCenter
            logoSize: 52
        }
        Item { width: 1; height: 26 }
        T {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Аккаунт один для сайта, приложения и Telegram-бота"
            font.pixelSize: 17
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
        }
        Item { width: 1; height: 8 }
        T {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.15
            text: "Вход и регистрация — на сайте " + root.domain
                  + ". Откроется браузер: войдите или создайте аккаунт и нажмите «Подтвердить вход»."
            color: Pal.muted
            font.pixelSize: 13
        }
        Item { width: 1; height: 24 }
        PcButton {
            objectName: "siteButton"
            width: parent.width
            kind: "primary"
            big: true
            enabled: !root.busy
            text: AppModel.account.registering ? "Создать аккаунт на сайте" : "Войти через сайт"
            onClicked: root.go(false)
        }
        Item { width: 1; height: 10 }
        IntroGoogleButton {
            objectName: "googleButton"
            width: parent.width
            enabled: !root.busy
            onClicked: root.go(true)
        }
        Item { width: 1; height: root.error !== "" ? 12 : 0 }
        T {
            objectName: "errorText"
            width: parent.width
            visible: root.error !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.error
            color: Pal.red
            font.pixelSize: 12
            Accessible.role: Accessible.AlertMessage
        }
        Item { width: 1; height: 24 }
        IntroGuest { width: parent.width }
    }
}
