#pragma once
// One XDG desktop entry file, as far as the program lists need it.

#include <QString>

#include <optional>

namespace tessaro {

struct DesktopEntry {
    QString name;         // Name, localised for the current locale when the entry has it
    QString icon;         // Icon
    QString program;      // the first argument of Exec, unquoted
    bool visible = false; // an application entry that menus show (not NoDisplay, not Hidden)
};

// The [Desktop Entry] group of the file; absent when it cannot be read or has no such group.
std::optional<DesktopEntry> readDesktopEntry(const QString &path);

} // namespace tessaro
