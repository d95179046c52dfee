import QtQuick
import Tessaro

// The back control in the top-left corner of the onboarding screens, under the window buttons.
IconButton {
    x: 20
    y: 44
    icon: "chevronLeft"
    help: "Назад"
    size: 34
    glass: true
}
