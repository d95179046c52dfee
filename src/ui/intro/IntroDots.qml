import QtQuick
import Tessaro

// The step indicator: one dot per onboarding step, the current one drawn as a longer accent capsule.
Row {
    id: root

    property int count: 3
    property int current: 1

    spacing: 6
    Accessible.role: Accessible.Indicator
    Accessible.name: "Шаг " + current + " из " + count
    Accessible.ignored: A11y.hidden(root)

    Repeater {
        model: root.count
        Rectangle {
            required property int index
            readonly property IntroDots dots: parent as IntroDots // repeated into the row itself
            readonly property bool active: index + 1 === dots.current
            width: active ? 18 : 6
            height: 6
            radius: 3
            color: active ? Pal.blue : Pal.faint
            Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        }
    }
}
