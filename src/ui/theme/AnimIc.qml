import QtQuick
import Tessaro
import Qt.labs.lottieqt

// An icon that, each time `trigger` changes, plays its animated version once in the same colour
// and returns to the static icon. With `effect` it also plays the change effect of its name.
// Nothing animates in low-power mode, with reduced motion, or without an animation document.
Item {
    id: root

    property string name
    property real size: 16
    property color color: Pal.text
    property int trigger: 0
    property bool effect: false

    // The change effect for an icon name: "spin", "wiggle", "shake" or "jump".
    function effectFor(iconName) {
        const byIcon = { refresh: "spin", settings: "spin", plus: "spin", crown: "wiggle", qr: "wiggle",
                         trash: "wiggle", key: "wiggle", telegram: "shake", close: "shake" };
        return byIcon.hasOwnProperty(iconName) ? byIcon[iconName] : "jump";
    }

    readonly property var animated: ["power", "crown", "telegram", "settings", "user", "refresh",
        "copy", "chevronDown", "check", "bolt", "globe", "download"]
    readonly property bool canAnimate: !Pal.reduceMotion && animated.indexOf(name) >= 0

    // Whether the animated version is on screen now, and whether its document has loaded.
    readonly property bool playing: player.active
    readonly property bool loaded: player.item !== null && (player.item as LottieAnimation).status === LottieAnimation.Ready

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    onTriggerChanged: {
        if (Pal.reduceMotion)
            return;
        if (canAnimate)
            player.active = true;
        if (effect) {
            effects.active = true;
            effects.item.play(effectFor(name));
        }
    }

    Item {
        id: body
        width: root.size
        height: root.size

        // The static icon stays under the animation, faded while it draws itself on: the
        // documents start from nothing, and the first frame comes a moment after the document
        // loads, so hiding the icon would blink it out on every tap.
        Ic {
            objectName: "staticIcon"
            anchors.fill: parent
            name: root.name
            size: root.size
            color: root.color
            opacity: root.loaded ? 0.3 : 1
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }

        Loader {
            id: player
            active: false
            anchors.fill: parent
            sourceComponent: LottieAnimation {
                // The documents are 96 units square; draw them at the icon's size.
                width: 96
                height: 96
                scale: root.size / 96
                transformOrigin: Item.TopLeft
                source: "qrc:/qt/qml/Tessaro/assets/kinemo/" + root.name + ".json"
                loops: 1
                autoPlay: true
                layer.enabled: true
                layer.effect: ShaderEffect {
                    property color tint: root.color
                    fragmentShader: "qrc:/qt/qml/Tessaro/shaders/tint.frag.qsb"
                }
                onFinished: player.active = false
                onStatusChanged: if (status === LottieAnimation.Error) player.active = false

                // The player does not always report the end of a document; none lasts longer than this.
                Timer {
                    interval: 1000
                    running: true
                    onTriggered: player.active = false
                }
            }
        }
    }

    // The change effects, made at the first tap: most icons are never tapped.
    Loader {
        id: effects
        active: false
        sourceComponent: Item {
            function play(kind) {
                if (kind === "spin") spin.restart();
                else if (kind === "wiggle") wiggle.restart();
                else if (kind === "shake") shake.restart();
                else jump.restart();
            }
            RotationAnimation {
                id: spin
                target: body; property: "rotation"; from: 0; to: 360; duration: 500
                easing.type: Easing.OutCubic
            }
            SequentialAnimation {
                id: wiggle
                NumberAnimation { target: body; property: "rotation"; to: -14; duration: 70 }
                NumberAnimation { target: body; property: "rotation"; to: 12; duration: 90 }
                NumberAnimation { target: body; property: "rotation"; to: -6; duration: 80 }
                NumberAnimation { target: body; property: "rotation"; to: 0; duration: 70 }
            }
            SequentialAnimation {
                id: shake
                NumberAnimation { target: body; property: "x"; to: -3; duration: 50 }
                NumberAnimation { target: body; property: "x"; to: 3; duration: 70 }
                NumberAnimation { target: body; property: "x"; to: -2; duration: 60 }
                NumberAnimation { target: body; property: "x"; to: 0; duration: 50 }
            }
            SequentialAnimation {
                id: jump
                NumberAnimation { target: body; property: "y"; to: -5; duration: 120; easing.type: Easing.OutQuad }
                NumberAnimation { target: body; property: "y"; to: 0; duration: 180; easing.type: Easing.OutBounce }
            }
        }
    }
}
