import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import QtQuick.Shapes

// A cheap connecting spinner for low-power mode and reduced motion: a turning arc whose length
// breathes. The turn runs on the render thread.
Item {
    id: root

    property real lineWidth: 4
    property color colour: Theme.Pal.blue
    property real grow: 0.06

    readonly property real radius: (Math.min(width, height) - lineWidth) / 2

    Shape {
        id: arc
        anchors.fill: parent
        ShapePath {
            strokeColor: root.colour
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.width / 2; centerY: root.height / 2
                radiusX: root.radius; radiusY: root.radius
                startAngle: -90
                sweepAngle: 360 * root.grow
            }
        }
        RotationAnimator on rotation {
            from: 0; to: -360
            duration: 1200
            loops: Animation.Infinite
            running: root.visible && root.width > 0
        }
    }

    SequentialAnimation {
        running: root.visible && root.width > 0
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "grow"; from: 0.06; to: 0.72; duration: 450; easing.type: Easing.InOutQuad }
        NumberAnimation { target: root; property: "grow"; from: 0.72; to: 0.06; duration: 450; easing.type: Easing.InOutQuad }
    }
}
