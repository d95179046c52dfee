import QtQuick
import Tessaro
import QtQuick.Shapes

// The animated background behind the page area, the mini view and onboarding. The shader layer is
// redrawn at most 30 times a second and only while someone can see it (window shown, not minimised,
// application active) and no long list is being scrolled; in low-power mode, or where shaders do not run (the software renderer), a
// static radial gradient stands in.
Item {
    id: root

    // The displayed state: "off", "connecting", "on" or "error".
    property string vpnState: "off"
    readonly property string mode: vpnState || "off"
    property real dim: 1

    readonly property bool shaderless: Pal.lowPower || GraphicsInfo.api === GraphicsInfo.Software
    readonly property real stateFactor: mode === "on" ? 0.55 : (mode === "connecting" || mode === "error") ? 0.6 : 0.5
    readonly property real layerOpacity: dim * stateFactor * (Pal.dark ? 1 : 0.55)
    readonly property color base: Pal.dark ? Pal.bg : "#FFFFFF"
    readonly property bool seen: visible && Pal.windowSeen && Application.state === Qt.ApplicationActive
    readonly property bool animating: !shaderless && seen && !Pal.scrolling

    // The shader's two strengths per theme and state.
    function strengths(dark, state) {
        if (dark)
            return state === "on" ? [1.5, 1.4] : [0.7, 1.05];
        return state === "on" ? [1.1, 1.2] : [1.0, 0.9];
    }

    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        color: Pal.dark ? "transparent" : "#FFFFFF"
    }

    Item {
        id: animated
        anchors.fill: parent
        opacity: root.layerOpacity
        Behavior on opacity {
            NumberAnimation { duration: 900; easing.type: Easing.Bezier; easing.bezierCurve: [0.23, 1.0, 0.32, 1.0, 1, 1] }
        }

        ShaderEffect {
            id: shader
            anchors.fill: parent
            visible: !root.shaderless
            readonly property var strength: root.strengths(Pal.dark, root.mode)
            property size size: Qt.size(width, height)
            property real seconds: 0
            property color base: root.base
            property real strength1: strength[0]
            property real strength2: strength[1]
            fragmentShader: "qrc:/qt/qml/Tessaro/shaders/waves.frag.qsb"
            // While it stands still it is drawn once into a texture, so other motion on the page
            // costs a copy of it per frame, not the shader over every pixel. (While it moves, a
            // texture would only add a second frame per step.)
            layer.enabled: visible && !root.animating
        }

        // The shader's clock; the scene is redrawn only when `seconds` changes.
        MotionFollower {
            active: root.animating
            onStepped: seconds => shader.seconds = seconds
        }

        Rectangle {
            anchors.fill: parent
            visible: root.shaderless
            color: root.base
        }
        Shape {
            anchors.fill: parent
            visible: root.shaderless
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: root.width * 0.5
                    centerY: root.height * 0.38
                    centerRadius: Math.max(root.width, root.height) * 0.6
                    focalX: centerX
                    focalY: centerY
                    GradientStop { position: 0; color: Qt.rgba(0x2F / 255, 0x7D / 255, 1, Pal.dark ? 0.16 : 0.12) }
                    GradientStop { position: 1; color: "transparent" }
                }
                startX: 0
                startY: 0
                PathLine { x: root.width; y: 0 }
                PathLine { x: root.width; y: root.height }
                PathLine { x: 0; y: root.height }
                PathLine { x: 0; y: 0 }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: Pal.dark
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.05) }
            GradientStop { position: 0.4; color: "transparent" }
            GradientStop { position: 0.9; color: Qt.rgba(0, 0, 0, 0.35) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.35) }
        }
    }
}
