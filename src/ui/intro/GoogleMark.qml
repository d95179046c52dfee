import QtQuick
import Tessaro
import QtQuick.Shapes

// The four-colour "G" of Google sign-in, drawn as vector arcs so it stays crisp at any size.
Item {
    id: root

    property real size: 18
    // Ring thickness and the radius of its centre line.
    readonly property real stroke: size * 0.2
    readonly property real r: (size - stroke) / 2
    // Where the ring meets the top edge of the bar, so the blue arc starts flush with it.
    readonly property real barAngle: Math.asin(stroke / 2 / r) * 180 / Math.PI

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    component Arc: ShapePath {
        id: arc
        property real from
        property real sweep
        strokeWidth: root.stroke
        fillColor: "transparent"
        capStyle: ShapePath.FlatCap
        PathAngleArc {
            centerX: root.size / 2
            centerY: root.size / 2
            radiusX: root.r
            radiusY: root.r
            startAngle: arc.from
            sweepAngle: arc.sweep
        }
    }

    Shape {
        anchors.fill: parent
        antialiasing: true
        layer.enabled: true
        layer.samples: 4

        // Angles run clockwise from three o'clock; the opening sits at the upper right.
        Arc { strokeColor: "#4285F4"; from: -root.barAngle; sweep: 45 + root.barAngle }
        Arc { strokeColor: "#34A853"; from: 45; sweep: 90 }
        Arc { strokeColor: "#FBBC05"; from: 135; sweep: 80 }
        Arc { strokeColor: "#EA4335"; from: 215; sweep: 100 }
        // The bar from the centre to the right edge.
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillColor: "#4285F4"
            startX: root.size / 2
            startY: root.size / 2 - root.stroke / 2
            PathLine { x: root.size; y: root.size / 2 - root.stroke / 2 }
            PathLine { x: root.size; y: root.size / 2 + root.stroke / 2 }
            PathLine { x: root.size / 2; y: root.size / 2 + root.stroke / 2 }
            PathLine { x: root.size / 2; y: root.size / 2 - root.stroke / 2 }
        }
    }
}
