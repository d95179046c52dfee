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
            (effects.item as IconEffects).play(effectFor(name));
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
                id: lottie
                // Loaded into `player`, inside `body` of the icon.
                readonly property Loader player: parent as Loader
                readonly property AnimIc icon: parent.parent.parent as AnimIc
                // The documents are 96 units square; draw them at the icon's size.
                width: 96
                height: 96
                scale: icon.size / 96
                transformOrigin: Item.TopLeft
                source: "qrc:/qt/qml/Tessaro/assets/kinemo/" + icon.name + ".json"
                loops: 1
                autoPlay: true
                layer.enabled: true
                layer.effect: ShaderEffect {
                    // Placed beside the animation, in `player`.
                    property color tint: (parent.parent.parent as AnimIc).color
                    fragmentShader: "qrc:/qt/qml/Tessaro/shaders/tint.frag.qsb"
                }
                onFinished: lottie.player.active = false
                onStatusChanged: if (status === LottieAnimation.Error) lottie.player.active = false

                // The player does not always report the end of a document; none lasts longer than this.
                Timer {
                    interval: 1000
                    running: true
                    onTriggered: lottie.player.active = false
                }
            }
        }
    }

    // The change effects, made at the first tap: most icons are never tapped.
    Loader {
        id: effects
        active: false
        sourceComponent: IconEffects {}
        onLoaded: (item as IconEffects).target = body
    }
}
