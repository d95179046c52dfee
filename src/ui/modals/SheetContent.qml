import QtQuick
import Tessaro

// Chooses the sheet for the model's modal case; `done` asks to close it.
Loader {
    id: root

    property string kind
    property string url
    property real maxHeight: 600

    signal done

    focus: true
    sourceComponent: kind === "addKey" ? addKey
                   : kind === "qr" ? qr
                   : kind === "tgHow" ? tgHow
                   : kind === "runningApps" ? runningApps
                   : kind === "uninstall" ? uninstall
                   : kind === "coresHelp" ? coresHelp : null

    Component {
        id: addKey
        AddKeySheet { width: root.width; focus: true; onDone: root.done() }
    }
    Component {
        id: qr
        QRSheet { width: root.width; url: root.url; onDone: root.done() }
    }
    Component {
        id: tgHow
        TgHowSheet { width: root.width; maxHeight: root.maxHeight; onDone: root.done() }
    }
    Component {
        id: runningApps
        RunningAppsSheet { width: root.width; maxHeight: root.maxHeight; focus: true; onDone: root.done() }
    }
    Component {
        id: coresHelp
        CoresHelpSheet { width: root.width; maxHeight: root.maxHeight; onDone: root.done() }
    }
    Component {
        id: uninstall
        UninstallSheet { width: root.width; onDone: root.done() }
    }
}
