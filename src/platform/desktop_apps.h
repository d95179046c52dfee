#pragma once
// The programs a user can pick for split tunnelling: the visible application entries of the XDG
// application folders, and those of them running right now.

#include <QList>
#include <QString>
#include <QStringList>

namespace tessaro {

struct DesktopApp {
    QString name;       // shown name, in the user's language when the entry has it
    QString icon;       // the entry's Icon: a theme icon name or an absolute path
    QString executable; // the program's file name, as the list of excluded programs stores it
};

// Installed programs for the chooser: one per executable, sorted by name without regard to case.
QList<DesktopApp> installedApps();

// Executable file names of this user's running programs that have a visible application entry,
// without the desktop shell and the file managers; sorted, no duplicates.
QStringList runningApps();

} // namespace tessaro
