import QtQuick
import Tessaro
import QtQuick.Controls.Basic as B
import Tessaro.Model

// Add a subscription by key, link or configuration; a recognised clipboard text is offered at once.
FocusScope {
    id: root

    property alias text: field.text
    property string error: ""
    property bool busy: false
    // The field was filled from the clipboard when the sheet opened.
    property bool fromClip: false

    signal done

    implicitHeight: column.implicitHeight

    Component.onCompleted: {
        const clip = Actions.clipboardText().trim();
        if (clip !== "" && Actions.parseKeyInput(clip) !== null) {
            field.text = clip;
            fromClip = true;
        }
        field.forceActiveFocus();
    }

    function add() {
        if (busy)
            return;
        busy = true;
        error = "";
        Actions.addKey(field.text).then(function (message) {
            if (message) {
                root.error = message;
                root.busy = false;
            } else {
                root.done();
            }
        });
    }

    Column {
        id: column
        width: root.width
        spacing: 14

        SheetTitle {
            width: parent.width
            text: "Добавить по ключу"
            sub: "Ключ QD-XXXX, ссылка подписки (https://…), vless:// или конфиг Xray в JSON."
        }

        Rectangle {
            width: parent.width
            height: 112
            radius: 12
            color: Pal.fill
            border.width: 1
            border.color: field.activeFocus ? Pal.blue : Pal.line2

            B.ScrollView {
                anchors.fill: parent
                anchors.margins: 2
                B.TextArea {
                    id: field
                    objectName: "keyField"
                    focus: true
                    wrapMode: TextEdit.Wrap
                    readOnly: root.busy
                    color: Pal.text
                    selectionColor: Pal.blue
                    selectedTextColor: "#FFFFFF"
                    font.family: "Rubik"
                    font.pixelSize: 13
                    padding: 10
                    background: null
                    Accessible.name: "Ключ или ссылка"
                    // Tab and Shift+Tab leave the field for the sheet's buttons; Ctrl+Tab types a tab.
                    Keys.onPressed: event => {
                        if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
                            return;
                        event.accepted = true;
                        if (event.modifiers & Qt.ControlModifier) {
                            if (!field.readOnly)
                                field.insert(field.cursorPosition, "\t");
                            return;
                        }
                        const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier);
                        const next = field.nextItemInFocusChain(forward);
                        if (next)
                            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
                    }
                }
            }
        }

        // The clipboard note, or the way to paste on demand.
        Item {
            width: parent.width
            height: Math.max(clipNote.implicitHeight, pasteButton.implicitHeight)
            Row {
                id: clipNote
                visible: root.fromClip
                spacing: 6
                anchors.verticalCenter: parent.verticalCenter
                Ic {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    size: 14
                    color: Pal.green
                }
                T {
                    objectName: "clipNote"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Вставлено из буфера обмена"
                    color: Pal.muted
                    font.pixelSize: 12
                }
            }
            PcButton {
                id: pasteButton
                objectName: "pasteButton"
                visible: !root.fromClip
                small: true
                kind: "secondary"
                icon: "copy"
                text: "Вставить из буфера"
                enabled: !root.busy
                onClicked: {
                    field.text = Actions.clipboardText().trim();
                    field.forceActiveFocus();
                }
            }
        }

        T {
            objectName: "errorText"
            width: parent.width
            visible: root.error !== ""
            wrapMode: Text.WordWrap
            text: root.error
            color: Pal.red
            font.pixelSize: 12
            Accessible.role: Accessible.AlertMessage
        }

        SheetButtons {
            width: parent.width
            actionText: root.busy ? "Проверяем…" : "Добавить"
            actionEnabled: !root.busy
            onCancel: root.done()
            onAction: root.add()
        }
    }
}
