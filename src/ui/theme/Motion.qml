pragma Singleton
import QtQuick

// The one clock of the decorative motions (the background's drift, the connected glow's pulse). It
// steps 30 times a second while any view follows it, and all of them move on the same step, so two
// motions cost one frame where two clocks of their own would cost two.
QtObject {
    id: motion

    // Seconds since the clock was made, set at each step.
    property real seconds: 0
    // How many MotionFollower objects are active now.
    property int followers: 0
    readonly property bool running: followers > 0

    readonly property double born: Date.now()
    property Timer clock: Timer {
        interval: 33
        repeat: true
        running: motion.running
        onTriggered: motion.seconds = (Date.now() - motion.born) / 1000
    }
}
