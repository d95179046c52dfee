.pragma library
// The model's enumeration values as QML sees them. Lowercase enum keys collide with the model's own
// properties and methods in QML lookups (AppModel.settings, AppModel.addKey), so the views use these;
// a test (app_qml_surface) holds these tables to AppModel's enums.

var vpnStates = ["off", "connecting", "on", "error"];
var tabs = { vpn: 0, subs: 1, telegram: 2, settings: 3, account: 4 };
var views = { full: 0, mini: 1 };
var themes = { dark: 0, light: 1 };
var modals = { qr: 0, addKey: 1, tgHow: 2, offerAutostart: 3, offerHelp: 4, askAccount: 5, uninstall: 6,
               logout: 7, runningApps: 8, coresHelp: 9, none: -1 };

// The name of a VpnState value.
function stateName(value) {
    return vpnStates[value] || "off";
}
