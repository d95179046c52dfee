#pragma once
// Start at login, straight into the tray: an XDG autostart entry whose existence is the switch.

#include <QString>

namespace tessaro::Autostart {

// Switching on writes the entry for the running executable with "--tray" and reports whether it
// could; switching off removes the entry and always reports true.
bool set(bool on);
// Whether the entry exists.
bool isOn();
// $XDG_CONFIG_HOME/autostart/pro.tessaro.mac.desktop
QString entryPath();
// The entry's text for `executable` (an absolute path).
QString entryText(const QString &executable);

} // namespace tessaro::Autostart
