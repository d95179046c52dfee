import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import QtQuick.Shapes

// The ring around the power button: a track under the progress stroke, the turning connecting arc,
// or the low-power spinner.
Item {
    id: root

    property string dialState: "off"
    property real diameter: 154
    property real lineWidth: 4.4
    property color colour: Theme.Pal.blue
    property bool reduce: false

    readonly property bool connecting: dialState === "connecting"
    readonly property real radius: (diameter - lineWidth) / 2
    property real progress: 0

    width: diameter
    height: diameter

    Component.onCompleted: progress = dialState === "on" ? 1 : 0
    onDialStateChanged: {
        fill.stop()
        if (dialState === "on") {
            progress = 0
            fill.to = 1
            fill.duration = 250
        } else {
            fill.to = 0
            fill.duration = 150
        }
        fill.start()
    }
    NumberAnimation {
        id: fill
        target: root
        property: "progress"
        easing.type: Easing.OutQuad
    }

    // The track is filled as the area between two circles rather than stroked: a translucent
    // stroke of a whole circle is drawn darker where its ends and halves overlap.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            strokeWidth: 0
            fillColor: Theme.Pal.line2
            fillRule: ShapePath.OddEvenFill
            PathAngleArc {
                centerX: root.diameter / 2; centerY: root.diameter / 2
                radiusX: root.radius + root.lineWidth / 2; radiusY: radiusX
                startAngle: 0; sweepAngle: 360
            }
            PathAngleArc {
                centerX: root.diameter / 2; centerY: root.diameter / 2
                radiusX: root.radius - root.lineWidth / 2; radiusY: radiusX
                startAngle: 0; sweepAngle: 360
            }
        }
    }

    Shape {
        anchors.fill: parent
        visible: !root.connecting && root.progress > 0
        ShapePath {
            strokeColor: root.colour
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.diameter / 2; centerY: root.diameter / 2
                radiusX: root.radius; radiusY: root.radius
                startAngle: -90; sweepAngle: 360 * root.progress
            }
        }
    }

    // The connecting arc: its start turns once every 1.2 s from the top, its length grows and
    // shrinks between 3 % and 75 % of the circle every 0.9 s.
    Canvas {
        id: arc
        anchors.fill: parent
        visible: opacity > 0
        opacity: root.connecting && !root.reduce ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

        property real t
        NumberAnimation on t {
            from: 0; to: 3.6 // both periods fit whole times into 3.6 s
            duration: 3600
            loops: Animation.Infinite
            running: arc.visible
        }
        onTChanged: requestPaint()

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const c = root.diameter / 2
            const turn = t / 1.2 - Math.floor(t / 1.2)
            const m = t / 0.9 - Math.floor(t / 0.9)
            const b = 2 * Math.min(m, 1 - m)
            const length = 0.03 + 0.72 * (3 * b * b - 2 * b * b * b)
            const start = (turn * 360 - 90) * Math.PI / 180
            const g = ctx.createConicalGradient(c, c, 0)
            g.addColorStop(0, "#32ADE6")
            g.addColorStop(0.5, "#0A84FF")
            g.addColorStop(1, "#32ADE6")
            ctx.strokeStyle = g
            ctx.lineWidth = root.lineWidth
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(c, c, root.radius, start, start + length * 2 * Math.PI, false)
            ctx.stroke()
        }
    }

    Loader {
        anchors.fill: parent
        active: root.connecting && root.reduce
        sourceComponent: LowPowerSpinner {
            readonly property LoadRing ring: parent.parent as LoadRing // loaded beside the arcs
            lineWidth: ring.lineWidth
            colour: ring.colour
        }
    }
}
