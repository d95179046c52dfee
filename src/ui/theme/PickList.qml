import QtQuick

// A list whose rows are picked several at once. Its rows read `picked` (the picked rows' keys, each
// mapped to true) and report a click on a row with `toggled`; the owner keeps the set.
ListView {
    property var picked: ({})
    signal toggled(string key)
}
