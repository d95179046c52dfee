import QtQuick
import Tessaro
import Tessaro.Model

// Onboarding: the greeting, the account question, the browser sign-in and the wait for it, over the
// dimmed background. Which screen shows is derived from the model, so reopening the window keeps it.
Item {
    id: root

    // View state of the sign-in start: its error text and whether it is running.
    property string error: ""
    property bool busy: false

    readonly property bool waiting: AppModel.account.linkCode !== ""
    // 0 greeting, 1 account question, 2 sign-in, 3 waiting for the browser.
    readonly property int screen: waiting ? 3 : AppModel.account.step === 1 ? 0 : AppModel.account.step === 2 ? 1 : 2
    readonly property string domain: Actions.siteHost

    anchors.fill: parent

    // Sign-in start: one at a time; the model opens the browser and polls, and answers with an error
    // text or "" when the link is pending.
    function go(google) {
        if (busy)
            return;
        busy = true;
        error = "";
        Actions.startLink(AppModel.account.registering, google).then(function (message) {
            root.error = message || "";
            root.busy = false;
        });
    }

    Waves {
        anchors.fill: parent
        vpnState: "off"
        dim: 1
    }

    // One screen of the row; `shown` is the index of the screen on view.
    component Screen: Item {
        id: screenItem
        required property int index
        property int shown: 0
        readonly property bool current: shown === index
        objectName: "screen" + index
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        opacity: current ? 1 : 0
        visible: opacity > 0
        enabled: current
        // Screens further along wait on the right, earlier ones leave to the left.
        transform: Translate {
            x: screenItem.current ? 0 : screenItem.index < screenItem.shown ? -36 : 36
            Behavior on x { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
        }
        Behavior on opacity { NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
    }

    Screen {
        index: 0
        shown: root.screen
        IntroGreeting { anchors.fill: parent }
    }
    Screen {
        index: 1
        shown: root.screen
        IntroAccount { anchors.fill: parent }
    }
    Screen {
        index: 2
        shown: root.screen
        IntroSignIn {
            anchors.fill: parent
            domain: root.domain
            error: root.error
            busy: root.busy
            onGo: google => root.go(google)
        }
    }
    Screen {
        index: 3
        shown: root.screen
        IntroWaiting {
            anchors.fill: parent
            domain: root.domain
        }
    }
}
