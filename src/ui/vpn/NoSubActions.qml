import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import Tessaro.Model
import "vpn_logic.js" as Vpn

// Help for a user without a usable subscription: why, and how to get one.
Column {
    id: root

    readonly property var offer: Vpn.noSub(AppModel.subscriptions.accountSubs, Date.now())
    readonly property bool signedIn: AppModel.account.signedIn

    width: 320
    spacing: 10

    T {
        width: parent.width
        visible: root.offer.message !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.offer.message
        color: Theme.Pal.muted
        font.pixelSize: 13
    }

    PcButton {
        width: parent.width
        kind: "primary"
        big: true
        text: root.offer.button
        onClicked: {
            if (root.signedIn)
                AppModel.tab = AppModel.Subs
            else
                Actions.setModal(AppModel.AskAccount)
        }
    }

    PcButton {
        width: parent.width
        kind: "secondary"
        icon: "key"
        text: "Добавить по ключу"
        onClicked: Actions.setModal(AppModel.AddKey)
    }
}
