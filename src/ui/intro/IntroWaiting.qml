import QtQuick
import Tessaro
import Tessaro.Model

// While the browser sign-in is pending: the link code to confirm on the website, and a way back.
Item {
    id: root

    property string domain

    IntroBack {
        objectName: "backButton"
        onClicked: Actions.cancelLink()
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
            lineHeight: 1.15
            text: "Войдите в открывшемся браузере и нажмите «Подтвердить вход» — или введите эти цифры в личном кабинете "
                  + root.domain + " с телефона:"
            color: Pal.muted
            font.pixelSize: 13
        }
        Item { width: 1; height: 16 }
        T {
            objectName: "linkCode"
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppModel.account.linkCode
            font.pixelSize: 42
            font.weight: Font.DemiBold
            font.letterSpacing: 8
        }
        Item { width: 1; height: 16 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            IntroSpinner { anchors.verticalCenter: parent.verticalCenter }
            T {
                anchors.verticalCenter: parent.verticalCenter
                text: "Ждём подтверждения на сайте…"
                color: Pal.muted
                font.pixelSize: 13
            }
        }
        Item { width: 1; height: 24 }
        PcButton {
            objectName: "reopenButton"
            anchors.horizontalCenter: parent.horizontalCenter
            kind: "secondary"
            icon: "link"
            text: "Открыть сайт ещё раз"
            onClicked: Actions.openLink(Actions.linkURL())
        }
    }
}
