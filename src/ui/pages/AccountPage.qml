import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import Tessaro.Model
import "pages_logic.js" as Pages

// The account: who is signed in, the purchase history, help and signing out; signed out, the way in.
Item {
    id: page

    readonly property bool signedIn: AppModel.account.signedIn

    // Page-local: the loaded orders (null until loaded) and whether loading failed.
    property var orders: null
    property bool failed: false
    property int generation: 0

    function loadHistory() {
        if (!signedIn)
            return
        const mine = ++generation
        orders = null
        failed = false
        Actions.history().then(function (result) {
            if (mine !== page.generation)
                return
            if (result.error)
                page.failed = true
            else
                page.orders = result.orders
        })
    }
    Component.onCompleted: if (visible) loadHistory()
    onVisibleChanged: if (visible) loadHistory()
    onSignedInChanged: if (visible) loadHistory()

    FormHead {
        id: head
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Аккаунт"
    }

    PaneForm {
        anchors.top: head.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: page.signedIn

        Row {
            spacing: 12
            leftPadding: 12
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: 20
                color: Theme.Pal.blueTint
                Ic {
                    anchors.centerIn: parent
                    name: "user"
                    size: 20
                    color: Theme.Pal.blue
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                T {
                    text: AppModel.account.login
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                T {
                    text: Pages.accountLine(AppModel.account)
                    color: Theme.Pal.muted
                    font.pixelSize: 12
                }
            }
        }

        FormSection {
            title: "История покупок"

            FormRow {
                visible: page.orders === null && !page.failed
                divider: false
                title: "Загружаем…"
                titleColour: Theme.Pal.muted
            }
            FormRow {
                visible: page.failed
                divider: false
                title: "Не удалось загрузить историю"
                titleColour: Theme.Pal.muted
            }
            FormRow {
                visible: page.orders !== null && page.orders.length === 0
                divider: false
                title: "Покупок пока нет — здесь появятся все оплаты"
                titleColour: Theme.Pal.muted
            }
            Repeater {
                model: page.orders || []
                FormRow {
                    id: orderRow
                    required property var modelData
                    required property int index
                    readonly property var status: Pages.orderStatus(modelData.status)
                    divider: index > 0
                    title: modelData.plan
                    detail: Pages.orderLine(modelData, Fmt.formatDate)
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        TabularText {
                            anchors.right: parent.right
                            text: Pages.amountText(orderRow.modelData.amount)
                            pixelSize: 14
                            weight: Font.Medium
                        }
                        T {
                            anchors.right: parent.right
                            text: orderRow.status.word
                            color: Theme.Pal[orderRow.status.colour]
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }

        FormSection {
            title: "Помощь"
            FormRow {
                id: supportRow
                divider: false
                title: "Написать в поддержку"
                detail: "Telegram, отвечаем быстро"
                leading: Ic {
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    name: "bubble.left"
                    size: 18
                    color: Theme.Pal.blue
                }
                Ic {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "link"
                    size: 14
                    color: Theme.Pal.muted
                }
                MouseArea {
                    parent: supportRow
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Actions.openSupport()
                }
            }
            Item {
                width: parent.width
                height: 44
                Rectangle {
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 14
                    height: 1
                    color: Theme.Pal.line
                }
                LinkText {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Сайт " + Actions.siteHost
                    onActivated: Actions.openSite()
                }
            }
        }

        Item {
            width: parent.width
            height: 44
            PcButton {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                kind: "secondary"
                icon: "logout"
                text: "Выйти из аккаунта"
                onClicked: Actions.setModal(AppModel.Logout)
            }
        }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(360, parent.width - 40)
        visible: !page.signedIn
        spacing: 10

        T {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Вы не вошли"
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        T {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Аккаунт хранит подписки и историю покупок. Почта не нужна."
            color: Theme.Pal.muted
            font.pixelSize: 13
        }
        Item { width: 1; height: 6 }
        PcButton {
            width: parent.width
            kind: "primary"
            big: true
            text: "Создать аккаунт"
            onClicked: AppModel.account.openSignIn(true, true)
        }
        PcButton {
            width: parent.width
            kind: "secondary"
            text: "Войти"
            onClicked: AppModel.account.openSignIn(false, true)
        }
    }
}
