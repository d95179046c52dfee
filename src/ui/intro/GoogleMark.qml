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
        // The ring's centre (on both axes) and radius, given by the mark.
        property real centre
        property real radius
        fillColor: "transparent"
        capStyle: ShapePath.FlatCap
        PathAngleArc {
            centerX: arc.centre
            centerY: arc.centre
            radiusX: arc.radius
            radiusY: arc.radius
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
        Arc { strokeColor: "#4285F4"; from: -root.barAngle; sweep: 45 + root.barAngle; strokeWidth: root.stroke; centre: root.size / 2; radius: root.r }
        Arc { strokeColor: "#34A853"; from: 45; sweep: 90; strokeWidth: root.stroke; centre: root.size / 2; radius: root.r }
        Arc { strokeColor: "#FBBC05"; from: 135; sweep: 80; strokeWidth: root.stroke; centre: root.size / 2; radius: root.r }
        Arc { strokeColor: "#EA4335"; from: 215; sweep: 100; strokeWidth: root.stroke; centre: root.size / 2; radius: root.r }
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
