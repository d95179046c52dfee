import QtQuick
import Tessaro
import QtQuick.Controls.Basic as B
import "modals_logic.js" as Logic

// How "Telegram без VPN" works and why it is safe: paragraphs in a scrolling body.
Item {
    id: root

    property real maxHeight: 600

    signal done

    // Bold lead-ins are marked with double asterisks.
    readonly property var steps: [
        "Tessaro запускает на вашем компьютере небольшую программу-посредник (прокси). Она работает только внутри компьютера — по адресу 127.0.0.1.",
        "Telegram Desktop отправляет свои данные этой программе.",
        "Программа передаёт их на официальные веб-адреса Telegram — и Telegram работает быстро, без VPN."
    ]
    readonly property var safety: [
        "**Переписку никто не видит.** Telegram шифрует данные сам (протокол MTProto) ещё до того, как они попадают в прокси. Прокси передаёт уже зашифрованное — прочитать или изменить сообщения он не может.",
        "**Не через наши серверы.** Данные идут напрямую в Telegram, мы их не получаем и не храним.",
        "**Только на вашем компьютере.** Прокси доступен только самому компьютеру (127.0.0.1) — из интернета или локальной сети к нему подключиться нельзя.",
        "**Ничего в системе не меняется.** Не нужен пароль администратора, не меняются настройки сети системы.",
        "**Открытый код.** Это проверенный открытый проект tg-ws-proxy (автор Dorvane, лицензия MIT)."
    ]
    readonly property var notes: [
        "Работает только для Telegram Desktop на этом компьютере. Для других программ и сайтов нужен VPN.",
        "Если прямые адреса Telegram недоступны, прокси может пойти через резервные адреса проекта tg-ws-proxy в Cloudflare — данные и там остаются зашифрованными Telegram.",
        "Функция бесплатная и работает без подписки. VPN при этом можно не включать."
    ]

    implicitHeight: Math.min(maxHeight, header.implicitHeight + body.implicitHeight + buttons.implicitHeight + 2 * 16)

    component Para: T {
        property string source
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
        lineHeight: 1.12
        textFormat: Text.StyledText
        text: Logic.boldLeadIns(source)
        font.pixelSize: 13
        Accessible.name: source.replace(/\*\*/g, "")
    }
    component Heading: T {
        width: parent ? parent.width : 0
        topPadding: 6
        font.pixelSize: 15
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
    }

    SheetTitle {
        id: header
        width: root.width
        text: "Как работает «Telegram без VPN»"
    }

    B.ScrollView {
        id: scroller
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.bottom: buttons.top
        anchors.bottomMargin: 16
        width: root.width
        contentWidth: availableWidth
        clip: true

        Column {
            id: body
            width: scroller.availableWidth
            spacing: 10

            Para {
                color: Pal.muted
                source: "В России обычные подключения Telegram замедляют, а его официальные веб-адреса — те, через которые работает веб-версия Telegram (web.telegram.org и kws1–kws5.web.telegram.org), — не замедляют."
            }
            Repeater {
                model: root.steps
                Row {
                    id: stepRow
                    required property int index
                    required property string modelData
                    width: parent.width // the repeater's items sit in `body`
                    spacing: 10
                    Rectangle {
                        width: 22
                        height: 22
                        radius: 11
                        color: Pal.blueTint
                        T {
                            anchors.centerIn: parent
                            text: stepRow.index + 1
                            color: Pal.blue
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            Accessible.ignored: true
                        }
                    }
                    Para {
                        width: stepRow.width - 32
                        source: stepRow.modelData
                    }
                }
            }
            Heading { text: "Почему это безопасно" }
            Repeater {
                model: root.safety
                Para {
                    required property string modelData
                    source: modelData
                }
            }
            Heading { text: "Что стоит знать" }
            Repeater {
                model: root.notes
                Para {
                    required property string modelData
                    source: modelData
                }
            }
        }
    }

    SheetButtons {
        id: buttons
        anchors.bottom: parent.bottom
        width: root.width
        showCancel: false
        actionText: "Понятно"
        onAction: root.done()
    }
}
