import QtQuick
import Tessaro
import Tessaro.Model

// Step 2: does the user already have an account? Either answer leads to the sign-in screen.
Item {
    id: root

    IntroBack {
        objectName: "backButton"
        onClicked: AppModel.account.step = 1
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(420, root.width - 48)
        spacing: 0

        T {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "У вас уже есть аккаунт Tessaro?"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
        }
        Item { width: 1; height: 10 }
        T {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.15
            text: "Один аккаунт для сайта и приложения. Подписка привязана к нему и не потеряется, даже если вы переустановите систему."
            color: Pal.muted
            font.pixelSize: 13
        }
        Item { width: 1; height: 26 }
        Column {
            width: parent.width
            spacing: 10
            IntroChoiceCard {
                objectName: "newCard"
                width: parent.width
                icon: "userPlus"
                text: "Нет, я здесь впервые"
                line: "Регистрация на сайте займёт полминуты — хватит логина и пароля"
                onClicked: AppModel.account.openSignIn(true, false)
            }
            IntroChoiceCard {
                objectName: "existingCard"
                width: parent.width
                icon: "user"
                text: "Да, войти в аккаунт"
                line: "Подписка появится в приложении сама"
                onClicked: AppModel.account.openSignIn(false, false)
            }
        }
        Item { width: 1; height: 26 }
        IntroGuest { width: parent.width }
    }
}
