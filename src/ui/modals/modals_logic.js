.pragma library

// Small pure rules of the dialogs, kept apart so they can be tested.

// Running programs whose name, lower-cased, contains the lower-cased query, in their order.
function filterApps(apps, query) {
    const q = (query || "").toLowerCase();
    return apps.filter(app => q === "" || String(app.name).toLowerCase().indexOf(q) >= 0);
}

// A paragraph with lead-in words marked by double asterisks, as rich text: the text itself is
// escaped, only the marked words become bold.
function boldLeadIns(text) {
    const escaped = String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    return escaped.replace(/\*\*(.+?)\*\*/g, "<b>$1</b>");
}

// The label of the uninstall sheet's button: the countdown, then the action, then its progress.
function uninstallLabel(left, busy) {
    if (left > 0)
        return "Да, удалить (" + left + ")";
    return busy ? "Удаляем…" : "Да, удалить";
}
