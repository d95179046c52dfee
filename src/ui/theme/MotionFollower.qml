import QtQuick

// Keeps the shared motion clock running while `active`; a view follows it with `stepped`.
QtObject {
    id: root

    property bool active: false
    // Each step of the clock while active, with its seconds.
    signal stepped(real seconds)

    property bool counted: false
    function count(on) {
        if (on === counted)
            return;
        counted = on;
        Motion.followers += on ? 1 : -1;
    }
    onActiveChanged: count(active)
    Component.onCompleted: count(active)
    Component.onDestruction: count(false)

    property Connections steps: Connections {
        target: Motion
        enabled: root.active
        function onSecondsChanged() { root.stepped(Motion.seconds) }
    }
}
