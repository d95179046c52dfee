import QtQuick
import Tessaro

// The back control in the top-left corner of the onboarding screens.
IconButton {
    icon: "chevronLeft"
    help: "Назад"
    size: 34
    glass: true
}
