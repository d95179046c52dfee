import QtQuick
import Tessaro
import Tessaro.Model

// The one place that turns the model's open dialog into a dialog over the window: sheets as panels,
// alerts as small centred dialogs. Closing by any means (a button, Escape) clears it; a single
// loader means at most one dialog exists. Above them all, the announcement of the system's password
// dialog stays while that dialog is open.
FocusScope {
    id: root

    readonly property string kind: AppModel.modalName
    readonly property int serial: AppModel.modalSerial
    readonly property bool isAlert: ({ offerAutostart: true, offerHelp: true, askAccount: true, logout: true })[kind] === true
    readonly property string adminPrompt: AppModel.adminPrompt
    readonly property bool open: kind !== "" || adminPrompt !== ""

    anchors.fill: parent
    visible: open || backdrop.opacity > 0
    focus: open

    // While a dialog is open it is all that assistive technology and the Tab key reach.
    onOpenChanged: A11y.dialog = open ? root : null
    Component.onDestruction: if (A11y.dialog === root) A11y.dialog = null

    // Closes the dialog opened as number `serial`, unless another one has replaced it meanwhile.
    function close(serial) {
        if (AppModel.modalSerial === serial)
            Actions.clearModal();
    }

    // Every new modal gets a fresh dialog, also when one sheet replaces another of the same kind.
    // Reads the model itself: the bindings derived from it may not have caught up yet.
    function reload() {
        const shown = AppModel.modalName !== "";
        dialog.active = false;
        dialog.active = shown;
        if (shown)
            root.forceActiveFocus();
    }
    onSerialChanged: reload()
    Component.onCompleted: {
        A11y.dialog = open ? root : null;
        reload();
    }

    Keys.onEscapePressed: event => {
        if (kind !== "" && adminPrompt === "")
            close(serial);
        event.accepted = true;
    }

    // Dims the window and keeps clicks and wheel turns away from what lies beneath.
    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: "#000000"
        opacity: root.open ? (Pal.dark ? 0.55 : 0.3) : 0
        Behavior on opacity { NumberAnimation { duration: 180 } }
        MouseArea {
            anchors.fill: parent
            enabled: root.open
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
    }

    Loader {
        id: dialog
        objectName: "modalLoader"
        anchors.centerIn: parent
        active: false
        focus: true
        sourceComponent: root.isAlert ? alertComponent : sheetComponent
    }

    Component {
        id: sheetComponent
        ModalPanel {
            id: panel
            readonly property ModalsModifier modals: parent.parent as ModalsModifier // loaded into `dialog`
            // The dialog this panel was opened for, so a late answer cannot close a newer one.
            property int serial
            Component.onCompleted: serial = modals.serial
            maxHeight: modals.height - 48
            panelWidth: modals.kind === "uninstall" ? 380 : modals.kind === "qr" ? 380 : modals.kind === "tgHow" ? 520 : 460
            content: SheetContent {
                kind: panel.modals.kind
                url: AppModel.modalUrl
                maxHeight: panel.maxHeight - 48
                onDone: panel.modals.close(panel.serial)
            }
        }
    }

    Component {
        id: alertComponent
        ModalAlert {
            id: alert
            readonly property ModalsModifier modals: parent.parent as ModalsModifier // loaded into `dialog`
            property int serial
            Component.onCompleted: serial = modals.serial
            kind: modals.kind
            onDone: alert.modals.close(alert.serial)
        }
    }

    // The system asks for the administrator's password in its own dialog; this says why.
    Loader {
        anchors.centerIn: parent
        active: root.adminPrompt !== ""
        sourceComponent: ModalPanel {
            id: prompt
            readonly property ModalsModifier modals: parent.parent as ModalsModifier // loaded beside `dialog`
            objectName: "adminPrompt"
            panelWidth: 360
            content: AdminPromptSheet { text: prompt.modals.adminPrompt }
        }
    }
}
