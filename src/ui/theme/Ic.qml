import QtQuick
import Tessaro

// An icon of the set by its design name, tinted with `color`. An unknown name draws nothing.
Item {
    id: root

    property string name
    property real size: 16
    property color color: Pal.text

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        id: glyph
        anchors.fill: parent
        source: root.name ? "qrc:/qt/qml/Tessaro/assets/icons/" + root.name + ".svg" : ""
        sourceSize: Qt.size(Math.ceil(root.size * 2), Math.ceil(root.size * 2))
        smooth: true
        mipmap: true
        visible: false
    }
    ShaderEffect {
        anchors.fill: parent
        visible: glyph.status === Image.Ready
        property variant source: glyph
        property color tint: root.color
        fragmentShader: "qrc:/qt/qml/Tessaro/shaders/tint.frag.qsb"
    }
}
