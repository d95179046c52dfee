import QtQuick
import Tessaro

// A horizontal segmented picker over `options` ([{ value, title }]); the selected segment's
// background slides between segments. Choosing a segment sets `value` and emits `picked`.
Rectangle {
    id: root

    property var options: []
    property var value
    signal picked(var value)

    readonly property int index: {
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === value)
                return i;
        return -1;
    }
    readonly property real segmentWidth: options.length > 0 ? (width - 4) / options.length : 0

    implicitWidth: Math.max(200, options.length * 90)
    implicitHeight: 32
    radius: height / 2
    color: Pal.fill
    border.width: 1
    border.color: Pal.line
    Accessible.role: Accessible.PageTabList
    Accessible.ignored: A11y.hidden(root)

    Rectangle {
        visible: root.index >= 0
        x: 2 + root.index * root.segmentWidth
        y: 2
        width: root.segmentWidth
        height: root.height - 4
        radius: height / 2
        color: Pal.dark ? Pal.fill2 : "#FFFFFF"
        border.width: 1
        border.color: Pal.line
        Behavior on x {
            enabled: !Pal.reduceMotion
            NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
        }
    }

    Row {
        x: 2
        y: 2
        Repeater {
            model: root.options
            PressScale {
                id: segment
                required property var modelData
                required property int index
                readonly property GlassSegmented bar: parent.parent as GlassSegmented // repeated into the row
                width: bar.segmentWidth
                height: bar.height - 4
                text: modelData.title
                pressedScale: 0.97
                Accessible.role: Accessible.PageTab
                Accessible.selected: bar.index === index
                onClicked: bar.picked(modelData.value)
                T {
                    anchors.fill: parent
                    text: segment.modelData.title
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 13
                    font.weight: segment.bar.index === segment.index ? Font.Medium : Font.Normal
                    color: segment.bar.index === segment.index ? Pal.text : Pal.muted
                    Accessible.ignored: true
                }
            }
        }
    }
}
