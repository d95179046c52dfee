import QtQuick
import Tessaro
import QtQuick.Shapes

// A small turning arc that says "waiting"; it stands still in low-power mode.
Item {
    id: root

    property real size: 16
    property color color: Pal.muted

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Animation
    Accessible.name: "Ожидание"
    Accessible.ignored: A11y.hidden(root)

    Shape {
        id: arc
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: root.color
            strokeWidth: Math.max(1.5, root.size / 8)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.size / 2
                centerY: root.size / 2
                radiusX: root.size / 2 - 2
                radiusY: root.size / 2 - 2
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.visible && !Pal.reduceMotion && Pal.windowSeen
        }
    }
}
