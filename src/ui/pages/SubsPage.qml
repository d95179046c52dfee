import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import Tessaro.Model
import "pages_logic.js" as Pages

// Subscriptions: the ones in use and the plans to buy.
Item {
    id: page

    readonly property bool signedIn: AppModel.account.signedIn

    // Advances every minute so remaining times stay current.
    property int tick: 0
    Timer {
        interval: 60 * 1000
        repeat: true
        running: page.visible
        onTriggered: page.tick++
    }

    FormHead {
        id: head
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Подписки"
        ToolButton {
            icon: "key"
            title: "Добавить по ключу"
            onClicked: Actions.setModal(AppModel.AddKey)
        }
    }

    PaneForm {
        anchors.top: head.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        FormSection {
            visible: AppModel.subscriptions.list.length > 0
            Repeater {
                model: AppModel.subscriptions.list
                SubRowView {
                    required property var modelData
                    required property int index
                    sub: modelData
                    divider: index > 0
                }
            }
        }

        T {
            width: parent.width
            visible: AppModel.subscriptions.list.length === 0
            leftPadding: 12
            rightPadding: 12
            wrapMode: Text.Wrap
            text: page.signedIn
                  ? "Подписок пока нет. Выберите срок ниже — подписка появится здесь сразу после оплаты."
                  : "Скопировали ссылку подписки или vless://? Добавьте её по ключу — подключаться можно и без аккаунта."
            color: Theme.Pal.muted
            font.pixelSize: 13
        }

        FormSection {
            title: (page.tick, Pages.plansHeading(AppModel.subscriptions.list, Date.now()))
            footer: page.signedIn
                    ? "Оплата откроется в браузере — СБП или картой. Подписка привяжется к аккаунту "
                      + AppModel.account.login + "."
                    : "Чтобы купить подписку, нужен аккаунт — его можно создать без почты."
            Repeater {
                model: Pages.plans
                FormRow {
                    id: planRow
                    required property var modelData
                    required property int index
                    divider: index > 0
                    title: modelData.name
                    detail: modelData.note

                    Pill {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: planRow.modelData.hit
                        text: "выгодно"
                        fg: Theme.Pal.tagBlue
                        bgColor: Theme.Pal.blueTint
                    }
                    T {
                        anchors.verticalCenter: parent.verticalCenter
                        text: planRow.modelData.amount + " ₽"
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                    PcButton {
                        anchors.verticalCenter: parent.verticalCenter
                        kind: planRow.modelData.hit ? "primary" : "subtle"
                        small: true
                        text: "Купить"
                        onClicked: Actions.buy(planRow.modelData.key)
                    }
                }
            }
        }
    }
}
