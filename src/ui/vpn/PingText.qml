import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)
import Tessaro.Model

// A server's latency, coloured by how usable it is.
TabularText {
    property var ms: undefined
    property bool done: false
    readonly property var ping: Fmt.pingText(ms, done)

    text: ping.text
    color: Theme.Pal[ping.colour]
    pixelSize: 12
}
