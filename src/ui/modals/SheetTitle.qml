import QtQuick
import Tessaro

// A sheet's header: the title and an optional line under it.
Column {
    id: root

    property string text
    property string sub

    spacing: 6

    T {
        width: root.width
        wrapMode: Text.WordWrap
        text: root.text
        font.pixelSize: 18
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
    }
    T {
        width: root.width
        visible: root.sub !== ""
        wrapMode: Text.WordWrap
        lineHeight: 1.12
        text: root.sub
        color: Pal.muted
        font.pixelSize: 12
    }
}
