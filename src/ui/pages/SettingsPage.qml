import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import QtQuick.Controls
import Tessaro.Model

// Settings: routing mode, programs and sites without VPN, theme, low-power mode and the application.
Item {
    id: page

    // Page-local state: cleared whenever the page is shown again.
    property string siteError: ""
    onVisibleChanged: if (visible) siteError = ""

    // The names and icons of the excluded programs come from a scan of the installed ones, made when
    // the page is first shown (not while the application starts).
    Component.onCompleted: {
        AppModel.splitTunnel.refresh()
        Actions.refreshCores()
    }

    readonly property var excluded: AppModel.splitTunnel.excludedApps
    readonly property var sites: AppModel.splitTunnel.directSites

    function submitSite() {
        const text = siteField.text
        Actions.addSite(text).then(function (message) {
            if (message) {
                page.siteError = message
            } else {
                page.siteError = ""
                siteField.text = ""
            }
        })
    }


    FormHead {
        id: head
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Настройки"
    }

    PaneForm {
        anchors.top: head.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        FormSection {
            title: "Режим"
            FormRow {
                divider: false
                title: "Весь компьютер"
                detail: "Через VPN идут все программы и игры. Пароль администратора нужен один раз — при первом включении."
                Ic {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle.fill"
                    size: 18
                    color: Theme.Pal.blue
                }
            }
            FormRow {
                id: blockRow
                title: "Блокировать интернет без VPN"
                detail: "Если VPN перестанет работать, интернет будет закрыт, пока вы не выключите VPN."
                PCSwitch {
                    anchors.verticalCenter: parent.verticalCenter
                    title: blockRow.title
                    checked: AppModel.connection.blockWithoutVpn
                    onToggled: AppModel.connection.blockWithoutVpn = checked
                }
            }
        }

        FormSection {
            title: "Программы без VPN"
            footer: "Эти программы ходят в интернет напрямую, мимо VPN — удобно для игр, торрентов и российских сервисов. Изменения применяются сразу."

            Repeater {
                model: page.excluded
                FormRow {
                    id: appRow
                    required property string modelData
                    required property int index
                    divider: index > 0
                    title: AppModel.splitTunnel.names[modelData] || modelData
                    leading: ProgramIcon {
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        icon: AppModel.splitTunnel.icons[appRow.modelData] || ""
                        label: appRow.title
                    }
                    IconButton {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "trash"
                        help: "Убрать из списка"
                        onClicked: Actions.remove(appRow.modelData)
                    }
                    MouseArea {
                        parent: appRow
                        anchors.fill: parent
                        z: -1
                        acceptedButtons: Qt.RightButton
                        onClicked: appMenu.popup()
                    }
                    PopMenu {
                        id: appMenu
                        PopItem {
                            text: "Убрать из списка"
                            onTriggered: Actions.remove(appRow.modelData)
                        }
                    }
                }
            }
            FormRow {
                visible: page.excluded.length === 0
                divider: false
                title: "Все программы идут через VPN"
                titleColour: Theme.Pal.muted
            }
            Flow {
                x: 14
                width: parent.width - 28
                topPadding: 10
                bottomPadding: 12
                spacing: 8
                PcButton {
                    kind: "secondary"
                    small: true
                    icon: "square.grid.2x2"
                    text: "Выбрать из запущенных…"
                    onClicked: Actions.setModal(AppModel.RunningApps)
                }
                PcButton {
                    kind: "secondary"
                    small: true
                    text: "Выбрать программу…"
                    onClicked: {
                        AppModel.splitTunnel.refresh()
                        chooser.open()
                    }
                }
                PcButton {
                    id: oftenButton
                    kind: "secondary"
                    small: true
                    text: "Часто добавляют"
                    onClicked: often.popup(oftenButton, 0, oftenButton.height + 4)
                    PopMenu {
                        id: often
                        Repeater {
                            model: AppModel.splitTunnel.wellKnown
                            PopItem {
                                required property string modelData
                                text: AppModel.splitTunnel.names[modelData] || modelData
                                onTriggered: Actions.addApps([modelData])
                            }
                        }
                    }
                }
            }
        }

        FormSection {
            title: "Сайты без VPN"
            footer: "Сайт и все его поддомены открываются напрямую, мимо VPN. Сюда же — адрес игрового или голосового сервера. Изменения применяются сразу."

            Repeater {
                model: page.sites
                FormRow {
                    id: siteRow
                    required property string modelData
                    required property int index
                    divider: index > 0
                    title: modelData
                    detail: "и все поддомены: *." + modelData
                    IconButton {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "trash"
                        help: "Убрать из списка"
                        onClicked: Actions.removeSite(siteRow.modelData)
                    }
                }
            }
            FormRow {
                visible: page.sites.length === 0
                divider: false
                title: "Все сайты идут через VPN"
                titleColour: Theme.Pal.muted
            }
            Column {
                x: 14
                width: parent.width - 28
                topPadding: 10
                bottomPadding: 12
                spacing: 6
                Row {
                    width: parent.width
                    spacing: 8
                    TextField {
                        id: siteField
                        width: parent.width - addSite.width - 8
                        placeholderText: "ozon.ru, eu.battle.net или 203.0.113.7"
                        color: Theme.Pal.text
                        placeholderTextColor: Theme.Pal.faint
                        font.family: "Rubik"
                        font.pixelSize: 13
                        Accessible.name: "Сайт без VPN"
                        Accessible.ignored: A11y.hidden(siteField)
                        activeFocusOnTab: !A11y.hidden(siteField)
                        background: Rectangle {
                            radius: 8
                            color: Theme.Pal.fill
                            border.color: page.siteError !== "" ? Theme.Pal.red : Theme.Pal.line
                        }
                        onAccepted: page.submitSite()
                        onTextEdited: page.siteError = ""
                    }
                    PcButton {
                        id: addSite
                        kind: "secondary"
                        small: true
                        enabled: siteField.text.trim() !== ""
                        text: "Добавить"
                        onClicked: page.submitSite()
                    }
                }
                T {
                    width: parent.width
                    visible: page.siteError !== ""
                    wrapMode: Text.Wrap
                    text: page.siteError
                    color: Theme.Pal.red
                    font.pixelSize: 12
                }
            }
        }

        FormSection {
            title: "Оформление"
            FormRow {
                divider: false
                title: "Тема"
                GlassSegmented {
                    anchors.verticalCenter: parent.verticalCenter
                    options: [{ value: AppModel.Dark, title: "Тёмная" }, { value: AppModel.Light, title: "Светлая" }]
                    value: AppModel.theme
                    onPicked: function (value) { AppModel.theme = value }
                }
            }
        }

        FormSection {
            title: "Производительность"
            FormRow {
                id: lowRow
                divider: false
                title: "Минимальная нагрузка на компьютер"
                detail: "Без живого фона, стекла и анимаций — для старых компьютеров и работы от батареи. На VPN не влияет."
                PCSwitch {
                    anchors.verticalCenter: parent.verticalCenter
                    title: lowRow.title
                    checked: AppModel.lowPower
                    onToggled: AppModel.lowPower = checked
                }
            }
        }

        FormSection {
            title: "Приложение"
            FormRow {
                divider: false
                title: "Версия " + Qt.application.version
                detail: AppModel.updates.available ? "Доступна версия " + AppModel.updates.version : ""
                PcButton {
                    anchors.verticalCenter: parent.verticalCenter
                    kind: "secondary"
                    small: true
                    enabled: AppModel.updates.progress === ""
                    text: AppModel.updates.progress !== "" ? AppModel.updates.progress : "Проверить обновления"
                    onClicked: Actions.checkForUpdates()
                }
            }
            FormRow {
                title: "Ядра VPN"
                detail: AppModel.connection.cores
                PcButton {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: AppModel.connection.coresMissing
                    kind: "secondary"
                    small: true
                    text: "Подробнее"
                    onClicked: Actions.setModal(AppModel.CoresHelp)
                }
            }
            Item {
                width: parent.width
                height: 56
                PcButton {
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    kind: "danger"
                    small: true
                    text: "Удалить приложение"
                    onClicked: Actions.setModal(AppModel.Uninstall)
                }
            }
        }
    }

    AppChooser {
        id: chooser
        onChosen: function (executables) { Actions.addApps(executables) }
    }
}
