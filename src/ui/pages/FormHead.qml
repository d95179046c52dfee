import QtQuick
import Tessaro

// The header of a form page: a title and optional tool buttons on the right (the default content).
Item {
    id: root

    property string title
    default property alias tools: toolRow.data

    implicitHeight: 56

    T {
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        font.pixelSize: 20
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
    }

    Row {
        id: toolRow
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
