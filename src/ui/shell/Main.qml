import QtQuick
import QtQuick.Window
import Tessaro
import Tessaro.Model

// The one main window: frameless, with its own window buttons in the sidebar header. C++ shows,
// hides and sizes it; the minimum size follows the mode.
Window {
    id: window

    readonly property bool mini: AppModel.view === AppModel.Mini && !AppModel.onboarding

    title: "Tessaro"
    width: 920
    height: 620
    minimumWidth: mini ? 240 : 780
    minimumHeight: mini ? 240 : 540
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Pal.bg

    // The Rubik family, registered for the whole process.
    FontLoader { source: "qrc:/qt/qml/Tessaro/assets/fonts/Rubik-400Regular.ttf" }
    FontLoader { source: "qrc:/qt/qml/Tessaro/assets/fonts/Rubik-500Medium.ttf" }
    FontLoader { source: "qrc:/qt/qml/Tessaro/assets/fonts/Rubik-600SemiBold.ttf" }

    Binding {
        target: Pal
        property: "windowSeen"
        value: window.visible && window.visibility !== Window.Minimized
    }

    RootView {
        anchors.fill: parent
    }

    // Edges and corners resize the window in full mode; the window system does the rest.
    Repeater {
        model: window.mini || window.visibility === Window.Maximized ? [] : [
            { edges: Qt.LeftEdge, x: 0, y: 6, w: 5, h: -12, cursor: Qt.SizeHorCursor },
            { edges: Qt.RightEdge, x: -5, y: 6, w: 5, h: -12, cursor: Qt.SizeHorCursor },
            { edges: Qt.TopEdge, x: 6, y: 0, w: -12, h: 5, cursor: Qt.SizeVerCursor },
            { edges: Qt.BottomEdge, x: 6, y: -5, w: -12, h: 5, cursor: Qt.SizeVerCursor },
            { edges: Qt.LeftEdge | Qt.TopEdge, x: 0, y: 0, w: 6, h: 6, cursor: Qt.SizeFDiagCursor },
            { edges: Qt.RightEdge | Qt.BottomEdge, x: -6, y: -6, w: 6, h: 6, cursor: Qt.SizeFDiagCursor },
            { edges: Qt.RightEdge | Qt.TopEdge, x: -6, y: 0, w: 6, h: 6, cursor: Qt.SizeBDiagCursor },
            { edges: Qt.LeftEdge | Qt.BottomEdge, x: 0, y: -6, w: 6, h: 6, cursor: Qt.SizeBDiagCursor },
        ]
        MouseArea {
            required property var modelData
            x: modelData.x < 0 ? window.width + modelData.x : modelData.x
            y: modelData.y < 0 ? window.height + modelData.y : modelData.y
            width: modelData.w <= 0 ? window.width + modelData.w : modelData.w
            height: modelData.h <= 0 ? window.height + modelData.h : modelData.h
            cursorShape: modelData.cursor
            onPressed: Window.window.startSystemResize(modelData.edges)
        }
    }
}
