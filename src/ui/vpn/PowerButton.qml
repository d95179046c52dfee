import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import QtQuick.Shapes
import Tessaro.Model

// The round power button of the dial: tinted orb, icon, highlight, glow and press feedback.
Item {
    id: root

    property string dialState: "off"
    property bool usable: true
    property real size: 132
    property bool reduce: false
    signal activated()

    readonly property bool on: usable && dialState === "on"
    readonly property bool clickable: usable && dialState !== "connecting"
    // Pulse of the connected glow: (sin(2πt/2.6) + 1) / 2, held at 0 when motion is reduced. The
    // shared 30-a-second clock drives it rather than an animation, which would redraw at the
    // display's full rate for a slow glow.
    property real pulse: 0
    MotionFollower {
        active: root.on && !root.reduce && Theme.Pal.windowSeen
        onStepped: seconds => root.pulse = (Math.sin(2 * Math.PI * seconds / 2.6) + 1) / 2
        onActiveChanged: if (!active) root.pulse = 0
    }

    width: size
    height: size

    Accessible.role: Accessible.Button
    Accessible.name: dialState === "on" ? "Отключить VPN" : "Подключить VPN"
    Accessible.focusable: true
    Accessible.ignored: A11y.hidden(root)
    Accessible.onPressAction: if (clickable) root.activated()
    activeFocusOnTab: !A11y.hidden(root)
    Keys.onSpacePressed: if (clickable) root.activated()
    Keys.onReturnPressed: if (clickable) root.activated()
    Keys.onEnterPressed: if (clickable) root.activated()

    readonly property color glowColour: {
        if (!usable)
            return "transparent"
        if (dialState === "on")
            return Qt.rgba(0x0A / 255, 0x84 / 255, 1, 0.35 + 0.2 * pulse)
        if (dialState === "connecting")
            return Theme.Pal.dark ? Qt.rgba(0x1D / 255, 0x4E / 255, 0x8F / 255, 0.3)
                                : Qt.rgba(0x6C / 255, 0xB4 / 255, 0xF7 / 255, 0.3)
        return Qt.rgba(0, 0, 0, Theme.Pal.dark ? 0.4 : 0.14)
    }
    readonly property real glowRadius: dialState === "on" ? 16 + 6 * pulse : 12

    // The shadow: a disc of the button's size blurred by the glow radius, 8 points lower.
    Shape {
        id: glow
        visible: root.usable
        readonly property real reach: root.size / 2 + root.glowRadius
        x: root.size / 2 - reach
        y: root.size / 2 - reach + 8
        width: 2 * reach
        height: 2 * reach
        scale: face.scale
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: glow.reach; centerY: glow.reach; centerRadius: glow.reach
                focalX: glow.reach; focalY: glow.reach
                GradientStop { position: 0; color: root.glowColour }
                GradientStop {
                    position: Math.max(0, (root.size / 2 - root.glowRadius) / glow.reach)
                    color: root.glowColour
                }
                GradientStop { position: 1; color: "transparent" }
            }
            PathAngleArc {
                centerX: glow.reach; centerY: glow.reach
                radiusX: glow.reach; radiusY: glow.reach
                startAngle: 0; sweepAngle: 360
            }
        }
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
    }

    Item {
        id: face
        anchors.fill: parent
        // Only the press is eased: a Behavior on the pulsing scale itself would restart on every step
        // of the pulse and keep the window redrawing at full rate.
        property real press: area.pressed && root.clickable ? 0.93 : 1
        scale: press * (1 + 0.02 * root.pulse)
        Behavior on press {
            enabled: !root.reduce || !area.pressed
            NumberAnimation {
                duration: area.pressed ? 90 : 300
                easing.type: area.pressed ? Easing.OutQuad : Easing.OutBack
                easing.overshoot: 2.2
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: !root.usable ? Theme.Pal.fill
                                : root.dialState === "on" ? "#3390EC"
                                                          : Theme.Pal.dark ? "#2C2C2E" : "#C7C7CC"
            Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }
        }

        // Highlight from above; it takes no clicks.
        Shape {
            anchors.fill: parent
            visible: root.usable
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: root.size * 0.5; centerY: root.size * 0.28; centerRadius: root.size * 0.6
                    focalX: centerX; focalY: centerY
                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.2) }
                    GradientStop { position: 1; color: "transparent" }
                }
                PathAngleArc {
                    centerX: root.size / 2; centerY: root.size / 2
                    radiusX: root.size / 2; radiusY: root.size / 2
                    startAngle: 0; sweepAngle: 360
                }
            }
        }

        Ic {
            anchors.centerIn: parent
            name: "power"
            size: root.size * 0.35
            color: root.usable ? "white" : Theme.Pal.faint
        }

        // Pressing dims the button a little.
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "black"
            opacity: area.pressed && root.clickable ? 0.06 : 0
            Behavior on opacity { NumberAnimation { duration: 90; easing.type: Easing.OutQuad } }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.clickable
        cursorShape: root.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.activated()
    }

    FocusRing {
        inset: -6
        radius: width / 2
    }
}
