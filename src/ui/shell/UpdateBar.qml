import QtQuick
import Tessaro
import Tessaro.Model
import "shell_logic.js" as Logic

// The offer of a new version: install with progress in the status line, or dismiss. A failed
// installation says why in a toast and offers the update again.
Rectangle {
    id: root

    // The bar's own status while installing; empty shows the offer.
    property string status
    property bool installing: false

    implicitHeight: 48
    radius: 14
    color: Pal.pop
    border.width: 1
    border.color: Pal.edge
    Accessible.role: Accessible.StatusBar
    Accessible.name: "Обновление Tessaro"
    Accessible.ignored: A11y.hidden(root)
    onVisibleChanged: if (!visible) { status = ""; installing = false; }

    Connections {
        target: AppModel.updates
        enabled: root.installing
        function onChanged() {
            if (AppModel.updates.progress !== "")
                root.status = AppModel.updates.progress;
        }
    }

    Ic {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "download"
        size: 16
        color: Pal.blue
    }
    T {
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: buttons.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: Logic.updateStatus(root.status, AppModel.updates.version)
        font.pixelSize: 13
        elide: Text.ElideRight
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        PcButton {
            anchors.verticalCenter: parent.verticalCenter
            kind: "primary"
            small: true
            text: "Обновить"
            enabled: !root.installing
            onClicked: {
                root.status = "Скачиваем…";
                root.installing = true;
                Actions.installUpdate().then(function (message) {
                    root.installing = false;
                    if (message !== "") {
                        AppModel.toast(message);
                        root.status = "";
                    }
                });
            }
        }
        IconButton {
            anchors.verticalCenter: parent.verticalCenter
            icon: "close"
            size: 28
            help: "Закрыть"
            onClicked: Actions.clearUpdate()
        }
    }
}
