import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import Tessaro.Model

// "Telegram без VPN": the local proxy switch, start with the system, and how to point Telegram at it.
Item {
    id: page

    readonly property string link: AppModel.telegram.link

    FormHead {
        id: head
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Telegram"
    }

    PaneForm {
        anchors.top: head.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        FormSection {
            FormRow {
                id: proxyRow
                divider: false
                title: "Telegram без VPN"
                PCSwitch {
                    anchors.verticalCenter: parent.verticalCenter
                    title: proxyRow.title
                    checked: AppModel.telegram.on
                    onToggled: AppModel.telegram.on = checked
                }
            }
            Row {
                x: 14
                spacing: 6
                bottomPadding: 12
                Pill {
                    text: "Бесплатно"
                    fg: Theme.Pal.tagGreen
                    bgColor: Qt.rgba(Theme.Pal.green.r, Theme.Pal.green.g, Theme.Pal.green.b, 0.16)
                }
                Pill {
                    text: "Отдельно от VPN"
                    fg: Theme.Pal.tagBlue
                    bgColor: Theme.Pal.blueTint
                }
            }
            Column {
                x: 14
                width: parent.width - 28
                bottomPadding: 14
                spacing: 8
                T {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: "Telegram на этом компьютере работает быстро без VPN: фото, видео и сообщения грузятся как обычно. Это отдельная функция — она не связана с VPN и подпиской и доступна всем бесплатно."
                    color: Theme.Pal.muted
                    font.pixelSize: 13
                }
                LinkText {
                    text: "Как это работает и почему это безопасно"
                    onActivated: Actions.setModal(AppModel.TgHow)
                }
            }
        }

        FormSection {
            footer: "Tessaro стартует в трее, без окна — Telegram работает сразу после включения компьютера, даже когда VPN выключен."
            FormRow {
                id: autostartRow
                divider: false
                title: "Запускать вместе с системой"
                PCSwitch {
                    anchors.verticalCenter: parent.verticalCenter
                    title: autostartRow.title
                    checked: AppModel.autostartOn
                    onToggled: AppModel.setAutostart(checked)
                }
            }
        }

        T {
            width: parent.width
            visible: !AppModel.telegram.on
            leftPadding: 12
            rightPadding: 12
            wrapMode: Text.Wrap
            text: "Включите переключатель — появится кнопка, которая один раз добавит прокси в Telegram Desktop."
            color: Theme.Pal.muted
            font.pixelSize: 13
        }

        FormSection {
            visible: AppModel.telegram.on
            title: "Подключите Telegram Desktop — один раз"
            footer: "Адрес и ключ прокси постоянные — подключить Telegram нужно один раз. Прокси работает в фоне, пока Tessaro запущен (в том числе в трее)."

            Column {
                x: 14
                width: parent.width - 28
                topPadding: 14
                bottomPadding: 14
                spacing: 12
                T {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: "«Подключить» откроет Telegram — там нажмите «Подключить». Если Telegram не открылся, скопируйте ссылку, отправьте её себе в «Избранное» и нажмите на неё."
                    color: Theme.Pal.muted
                    font.pixelSize: 13
                }
                Row {
                    spacing: 8
                    PcButton {
                        kind: "primary"
                        icon: "telegram"
                        text: "Подключить в Telegram"
                        onClicked: Qt.openUrlExternally(page.link)
                    }
                    CopyButton {
                        copyText: page.link
                        title: "Скопировать ссылку"
                    }
                }
            }

            T {
                x: 14
                width: parent.width - 28
                topPadding: 10
                bottomPadding: 4
                wrapMode: Text.Wrap
                text: "Вручную: Настройки → Продвинутые → Тип подключения → Прокси"
                color: Theme.Pal.muted
                font.pixelSize: 12
            }
            FormRow { title: "Тип"; T { anchors.verticalCenter: parent.verticalCenter; text: "MTProto" } }
            FormRow { title: "Сервер"; T { anchors.verticalCenter: parent.verticalCenter; text: AppModel.telegram.host } }
            FormRow {
                title: "Порт"
                T { anchors.verticalCenter: parent.verticalCenter; text: String(AppModel.telegram.port) }
            }
            FormRow {
                id: secretRow
                title: "Secret"
                TextEdit {
                    id: secretText
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, secretRow.width * 0.6)
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    text: "dd" + AppModel.telegram.secret
                    color: Theme.Pal.text
                    selectionColor: Theme.Pal.blue
                    font.family: "monospace"
                    font.pixelSize: 12
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Secret"
                    Accessible.description: text
                    Accessible.ignored: A11y.hidden(secretText)
                }
            }
        }
    }
}
