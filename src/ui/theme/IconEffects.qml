import QtQuick

// The change effects of an animated icon, played on `target`: "spin", "wiggle", "shake" or "jump".
Item {
    id: root

    property Item target

    function play(kind) {
        if (kind === "spin") spin.restart();
        else if (kind === "wiggle") wiggle.restart();
        else if (kind === "shake") shake.restart();
        else jump.restart();
    }

    RotationAnimation {
        id: spin
        target: root.target; property: "rotation"; from: 0; to: 360; duration: 500
        easing.type: Easing.OutCubic
    }
    SequentialAnimation {
        id: wiggle
        NumberAnimation { target: root.target; property: "rotation"; to: -14; duration: 70 }
        NumberAnimation { target: root.target; property: "rotation"; to: 12; duration: 90 }
        NumberAnimation { target: root.target; property: "rotation"; to: -6; duration: 80 }
        NumberAnimation { target: root.target; property: "rotation"; to: 0; duration: 70 }
    }
    SequentialAnimation {
        id: shake
        NumberAnimation { target: root.target; property: "x"; to: -3; duration: 50 }
        NumberAnimation { target: root.target; property: "x"; to: 3; duration: 70 }
        NumberAnimation { target: root.target; property: "x"; to: -2; duration: 60 }
        NumberAnimation { target: root.target; property: "x"; to: 0; duration: 50 }
    }
    SequentialAnimation {
        id: jump
        NumberAnimation { target: root.target; property: "y"; to: -5; duration: 120; easing.type: Easing.OutQuad }
        NumberAnimation { target: root.target; property: "y"; to: 0; duration: 180; easing.type: Easing.OutBounce }
    }
}
