import QtQuick
import Tessaro

// The brand block of the onboarding screens: the logo, the product name and the tagline.
Column {
    property real logoSize: 64

    spacing: 6

    LogoView {
        anchors.horizontalCenter: parent.horizontalCenter
        size: parent.logoSize
    }
    Item { width: 1; height: 4 }
    T {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Tessaro"
        font.pixelSize: 26
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
    }
    T {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Стабильно и быстро."
        color: Pal.muted
        font.pixelSize: 14
    }
}
