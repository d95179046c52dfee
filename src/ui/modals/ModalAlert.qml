import QtQuick
import Tessaro
import Tessaro.Model

// The four alerts: a title, a message and buttons, the last one cancelling. Every button closes the
// alert; only the others change anything.
ModalPanel {
    id: root

    property string kind

    signal done

    // kind → {title, message, buttons: [{text, kind, run}]}; the cancelling button has no `run`.
    readonly property var dialog: ({
        offerAutostart: {
            title: "Запускать вместе с системой?",
            message: "Тогда Telegram будет работать быстро сразу после включения компьютера. Tessaro тихо запустится в трее — окно не откроется, VPN не включится. Прокси работает, даже когда VPN выключен.",
            buttons: [
                { text: "Да, запускать", kind: "primary", run: () => AppModel.setAutostart(true) },
                { text: "Не сейчас", kind: "secondary" }
            ]
        },
        offerHelp: {
            title: "Что-то не работает?",
            message: "Наша поддержка всегда готова помочь!",
            buttons: [
                { text: "Написать в поддержку", kind: "primary", run: () => Actions.openSupport() },
                { text: "Всё в порядке", kind: "secondary" }
            ]
        },
        askAccount: {
            title: "Сначала создайте аккаунт",
            message: "Подписка привязывается к аккаунту — так вы не потеряете её при переустановке и сможете пользоваться ею на других устройствах. Это займёт полминуты, почта не нужна.",
            buttons: [
                { text: "Создать аккаунт", kind: "primary", run: () => AppModel.account.openSignIn(true, true) },
                { text: "У меня есть аккаунт", kind: "secondary", run: () => AppModel.account.openSignIn(false, true) },
                { text: "Отмена", kind: "secondary" }
            ]
        },
        logout: {
            title: "Выйти из аккаунта?",
            message: "VPN на этом компьютере отключится, пока вы снова не войдёте. Подписка останется в аккаунте.",
            buttons: [
                { text: "Выйти", kind: "danger", run: () => Actions.logout() },
                { text: "Отмена", kind: "secondary" }
            ]
        }
    })[kind] || ({ title: "", message: "", buttons: [] })

    panelWidth: 300
    padding: 20
    Accessible.role: Accessible.AlertMessage
    Accessible.name: dialog.title

    content: Column {
        spacing: 0

        LogoView {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 44
        }
        Item { width: 1; height: 12 }
        T {
            objectName: "alertTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.dialog.title
            font.pixelSize: 15
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
        }
        Item { width: 1; height: 6 }
        T {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.1
            text: root.dialog.message
            color: Pal.muted
            font.pixelSize: 12
        }
        Item { width: 1; height: 18 }
        Column {
            width: parent.width
            spacing: 8
            Repeater {
                model: root.dialog.buttons
                PcButton {
                    required property var modelData
                    required property int index
                    objectName: modelData.run ? "alertButton" + index : "alertCancel"
                    width: parent.width
                    small: true
                    implicitHeight: 32
                    kind: modelData.kind
                    text: modelData.text
                    onClicked: {
                        if (modelData.run)
                            modelData.run();
                        root.done();
                    }
                }
            }
        }
    }
}
