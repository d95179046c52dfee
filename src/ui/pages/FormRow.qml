import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)

// A row of a form card: a title with an optional line under it on the left, controls on the right
// (the default content), and a hairline above every row but the first.
Item {
    id: root

    property string title
    property string detail
    property color titleColour: Theme.Pal.text
    property alias leading: lead.data
    default property alias trailing: trail.data
    property bool divider: true

    width: parent ? parent.width : 0
    implicitHeight: Math.max(48, texts.implicitHeight + 20, trail.implicitHeight + 16)

    Rectangle {
        visible: root.divider
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
        height: 1
        color: Theme.Pal.line
    }

    Row {
        id: lead
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
    }

    Column {
        id: texts
        anchors.left: lead.right
        anchors.leftMargin: lead.children.length > 0 ? 10 : 0
        anchors.right: trail.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        T {
            width: parent.width
            visible: root.title !== ""
            wrapMode: Text.Wrap
            text: root.title
            color: root.titleColour
            font.pixelSize: 14
        }
        T {
            width: parent.width
            visible: root.detail !== ""
            wrapMode: Text.Wrap
            text: root.detail
            color: Theme.Pal.muted
            font.pixelSize: 12
        }
    }

    Row {
        id: trail
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
