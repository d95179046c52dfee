import QtQuick
import Tessaro
import QtQuick.Templates as Tp

// The on/off switch, tinted green when on. `title` names it for assistive technology.
Tp.Switch {
    id: control

    property string title

    implicitWidth: 40
    implicitHeight: 24
    padding: 0
    text: title
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.ignored: A11y.hidden(control)
    activeFocusOnTab: !A11y.hidden(control)

    indicator: Rectangle {
        width: 40
        height: 24
        radius: 12
        color: control.checked ? Pal.green : Pal.fill2
        opacity: control.enabled ? 1 : 0.5
        Behavior on color { ColorAnimation { duration: 150 } }

        Rectangle {
            width: 20
            height: 20
            radius: 10
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "#FFFFFF"
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
    }
    contentItem: Item {}

    FocusRing {
        radius: 15
    }
}
