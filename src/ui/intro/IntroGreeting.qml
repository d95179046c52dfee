import QtQuick
import Tessaro
import Tessaro.Model

// Step 1: what the product offers, and the way in.
Item {
    id: root

    Column {
        anchors.centerIn: parent
        width: Math.min(380, root.width - 48)
        spacing: 0

        IntroBrand { anchors.horizontalCenter: parent.horizontalCenter }
        Item { width: 1; height: 34 }
        Column {
            width: parent.width
            spacing: 18
            IntroFeatureRow {
                width: parent.width
                icon: "shieldCheck"
                title: "Без логов"
                line: "Не храним историю подключений и посещённых сайтов"
            }
            IntroFeatureRow {
                width: parent.width
                icon: "route"
                title: "Российские сайты — напрямую"
                line: "Банки и госуслуги работают без отключения VPN"
            }
            IntroFeatureRow {
                width: parent.width
                icon: "devices"
                title: "Одна подписка — все устройства"
                line: "Компьютер, телефон и планшет"
            }
        }
        Item { width: 1; height: 34 }
        PcButton {
            objectName: "startButton"
            width: parent.width
            kind: "primary"
            big: true
            text: "Начать"
            onClicked: AppModel.account.step = 2
        }
        Item { width: 1; height: 18 }
        IntroDots {
            anchors.horizontalCenter: parent.horizontalCenter
            current: 1
        }
        Item { width: 1; height: 20 }
        IntroGuest {
            width: parent.width
        }
    }
}
