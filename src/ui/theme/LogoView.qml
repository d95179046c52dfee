import QtQuick
import Tessaro

// The product's logo at `size`.
Image {
    id: root

    property real size: 24

    width: size
    height: size
    source: "qrc:/qt/qml/Tessaro/assets/logo.svg"
    sourceSize.width: Math.ceil(size * 2)
    sourceSize.height: Math.ceil(size * 2)
    smooth: true
    mipmap: true
    Accessible.role: Accessible.Graphic
    Accessible.name: "Tessaro"
    Accessible.ignored: A11y.hidden(root)
}
