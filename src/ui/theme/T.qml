import QtQuick
import Tessaro

// All readable text: the Rubik face, the palette's text colour, and the text as its accessible name
// while it is shown.
Text {
    id: root
    color: Pal.text
    font.family: "Rubik"
    font.pixelSize: 13
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text
    Accessible.ignored: A11y.hidden(root)
}
