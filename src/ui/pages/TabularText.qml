import QtQuick
import Tessaro
import Tessaro as Theme // the palette (Pal)

// Text whose digits all take the width of the widest one, so amounts and clocks do not jitter or
// misalign (the font's tabular-figures feature cannot be switched on from QML in this Qt).
Row {
    id: root

    property string text
    property color color: Theme.Pal.text
    property real pixelSize: 13
    property int weight: Font.Normal
    // The width every digit is given.
    readonly property real digitWidth: Math.ceil(digit.advanceWidth)

    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: A11y.hidden(root)

    TextMetrics {
        id: digit
        font.family: "Rubik"
        font.pixelSize: root.pixelSize
        font.weight: root.weight
        text: "0"
    }

    Repeater {
        model: root.text.split("")
        T {
            required property string modelData
            readonly property TabularText row: parent as TabularText // repeated into the row itself
            readonly property bool isDigit: modelData >= "0" && modelData <= "9"
            width: isDigit ? row.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: modelData
            color: row.color
            font.pixelSize: row.pixelSize
            font.weight: row.weight
            Accessible.ignored: true
        }
    }
}
