import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)

// A placeholder row while the server list loads: grey bars under a moving light band. Still in
// low-power mode.
Item {
    id: root
    property bool still: false

    implicitHeight: 52
    clip: true

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Rectangle { width: 28; height: 28; radius: 14; color: Theme.Pal.fill2 }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Rectangle { width: 120; height: 10; radius: 5; color: Theme.Pal.fill2 }
            Rectangle { width: 72; height: 8; radius: 4; color: Theme.Pal.fill }
        }
    }

    Rectangle {
        id: band
        width: root.width * 0.4
        height: root.height
        visible: !root.still
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: Theme.Pal.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(1, 1, 1, 0.5) }
            GradientStop { position: 1; color: "transparent" }
        }
        XAnimator on x {
            from: -band.width
            to: root.width
            duration: 1300
            loops: Animation.Infinite
            running: band.visible && root.width > 0
        }
    }
}
