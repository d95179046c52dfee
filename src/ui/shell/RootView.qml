import QtQuick
import Tessaro
import Tessaro.Model
import "shell_logic.js" as Logic

// Onboarding, the mini view or the full shell over the palette's background, the dialogs of the
// model's `modal`, and the toast.
Rectangle {
    id: root

    color: Pal.bg

    NamedView {
        anchors.fill: parent
        visible: AppModel.onboarding
        file: AppModel.onboarding ? Logic.views.intro : ""
    }
    Loader {
        id: content
        anchors.fill: parent
        active: !AppModel.onboarding
        sourceComponent: AppModel.view === AppModel.Mini ? miniComponent : shellComponent
    }
    Component { id: miniComponent; MiniView {} }
    Component { id: shellComponent; Shell {} }

    // Onboarding fills the window: a strip along the top moves it, and the window buttons sit at
    // the top left, where the sidebar header holds them in the main window (8 + 4 across, and
    // centred in the 28 high header 8 down), above the screens' own back button.
    MouseArea {
        visible: AppModel.onboarding
        width: parent.width
        height: 16
        onPressed: root.Window.window.startSystemMove()
    }
    WindowButtons {
        visible: AppModel.onboarding
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.topMargin: 16
        anchors.leftMargin: 12
    }

    NamedView {
        anchors.fill: parent
        file: Logic.views.modals
    }

    Toast {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        // Above the update bar while it is shown.
        anchors.bottomMargin: (content.item as Shell)?.bottomInset ?? 0
        text: AppModel.toastText
    }
}
