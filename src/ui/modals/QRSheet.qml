import QtQuick
import Tessaro
import Tessaro.Model

// The subscription link as a QR code for the phone's camera, and the link itself to copy.
Item {
    id: root

    property string url

    signal done

    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width
        spacing: 18

        SheetTitle {
            width: parent.width
            text: "Подключить телефон"
            sub: "Откройте камеру или приложение Happ на телефоне и наведите на код."
        }

        // The code keeps a light quiet zone in both themes so any camera reads it.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, code.side + 24)
            height: width
            radius: 14
            color: "#FFFFFF"
            Image {
                id: code
                objectName: "qrImage"
                // The provider draws 8 pixels per module; whole-pixel scaling without smoothing
                // keeps the modules sharp.
                readonly property real side: Math.max(implicitWidth, 1)
                anchors.centerIn: parent
                width: parent.width - 24
                height: width
                source: root.url !== "" ? Actions.qrSource(root.url) : ""
                smooth: false
                mipmap: false
                fillMode: Image.PreserveAspectFit
                Accessible.role: Accessible.Graphic
                Accessible.name: "QR-код ссылки"
            }
        }

        Item {
            width: parent.width
            implicitHeight: 36
            height: implicitHeight
            PcButton {
                objectName: "copyButton"
                anchors.left: parent.left
                kind: "secondary"
                icon: "copy"
                text: "Скопировать ссылку"
                onClicked: {
                    Actions.copyText(root.url);
                    AppModel.toast("Скопировано");
                }
            }
            PcButton {
                objectName: "doneButton"
                anchors.right: parent.right
                kind: "primary"
                text: "Готово"
                onClicked: root.done()
            }
        }
    }
}
