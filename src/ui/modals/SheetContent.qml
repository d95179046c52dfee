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

    // Each sheet is loaded into this loader, its `host`.
    Component {
        id: addKey
        AddKeySheet {
            readonly property SheetContent host: parent as SheetContent
            width: host.width
            focus: true
            onDone: host.done()
        }
    }
    Component {
        id: qr
        QRSheet {
            readonly property SheetContent host: parent as SheetContent
            width: host.width
            url: host.url
            onDone: host.done()
        }
    }
    Component {
        id: tgHow
        TgHowSheet {
            readonly property SheetContent host: parent as SheetContent
            width: host.width
            maxHeight: host.maxHeight
            onDone: host.done()
        }
    }
    Component {
        id: runningApps
        RunningAppsSheet {
            readonly property SheetContent host: parent as SheetContent
            width: host.width
            maxHeight: host.maxHeight
            focus: true
            onDone: host.done()
        }
    }
    Component {
        id: coresHelp
        CoresHelpSheet {
            readonly property SheetContent host: parent as SheetContent
            width: host.width
            maxHeight: host.maxHeight
            onDone: host.done()
        }
    }
    Component {
        id: uninstall
        UninstallSheet {
            readonly property SheetContent host: parent as SheetContent
            width: host.width
            onDone: host.done()
        }
    }
}
