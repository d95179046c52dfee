pragma Singleton
import QtQuick

// What assistive technology and the Tab key may reach. Hidden items leave the accessibility tree,
// and while a dialog is open only the dialog's own items are announced and take focus.
QtObject {
    // The open dialog's layer; null while none is open. The dialog host sets it.
    property Item dialog: null

    // Whether `item` is inside `ancestor` (or is it).
    function within(item, ancestor) {
        for (let at = item; at; at = at.parent)
            if (at === ancestor)
                return true;
        return false;
    }
    // Whether `item` is out of reach: not shown, or behind the open dialog. Bound to by every
    // control's Accessible.ignored and activeFocusOnTab, so it re-evaluates as either changes.
    function hidden(item) {
        return !item.visible || (dialog !== null && !within(item, dialog));
    }
}
