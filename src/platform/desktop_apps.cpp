#include "desktop_apps.h"

#include "desktop_entry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

#include <unistd.h>

namespace tessaro {
namespace {

// The desktop shell and the file managers: always running, never something a user splits off.
const QStringList kShellPrograms = {
    QStringLiteral("gnome-shell"), QStringLiteral("plasmashell"),  QStringLiteral("cinnamon"),
    QStringLiteral("xfdesktop"),   QStringLiteral("xfce4-panel"),  QStringLiteral("mate-panel"),
    QStringLiteral("lxqt-panel"),  QStringLiteral("budgie-panel"), QStringLiteral("nautilus"),
    QStringLiteral("dolphin"),     QStringLiteral("nemo"),         QStringLiteral("caja"),
    QStringLiteral("thunar"),      QStringLiteral("pcmanfm"),      QStringLiteral("pcmanfm-qt"),
};

// The XDG application folders, most important first.
QStringList applicationFolders() {
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(home)) home = QDir::homePath() + QLatin1String("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders{home + QLatin1String("/applications")};
    for (const QString &d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d)) folders << d + QLatin1String("/applications");
    return folders;
}

struct VisibleApp {
    DesktopApp app;
    QString path; // the executable with symlinks resolved
};

// Visible entries whose program exists. An entry id (its path below the folder, "/" read as "-")
// found in a more important folder hides the same id further down, even when it is itself hidden.
QList<VisibleApp> visibleApps() {
    QSet<QString> seen;
    QList<VisibleApp> apps;
    for (const QString &folder : applicationFolders()) {
        // Sorted, so that which of two entries for one program comes first does not depend on the disk.
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString &file : files) {
            const QString id =
                QDir(folder).relativeFilePath(file).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id)) continue;
            seen.insert(id);
            const auto entry = readDesktopEntry(file);
            if (!entry || !entry->visible) continue;
            const QString program = QDir::isAbsolutePath(entry->program)
                                        ? entry->program
                                        : QStandardPaths::findExecutable(entry->program);
            const QString path = QFileInfo(program).canonicalFilePath();
            if (path.isEmpty()) continue;
            apps.append({{entry->name, entry->icon, QFileInfo(path).fileName()}, path});
        }
    }
    return apps;
}

// Executables of this user's processes, from /proc.
QStringList ownProcessExecutables() {
    QStringList paths;
    const uint uid = ::getuid();
    const auto pids = QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &pid : pids) {
        bool numeric = false;
        pid.fileName().toUInt(&numeric);
        if (!numeric || pid.ownerId() != uid) continue;
        QString exe = QFile::symLinkTarget(pid.filePath() + QLatin1String("/exe"));
        exe.remove(QLatin1String(" (deleted)")); // the program was replaced on disk while running
        if (!exe.isEmpty()) paths << exe;
    }
    return paths;
}

bool lessIgnoringCase(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

QList<DesktopApp> installedApps() {
    QList<DesktopApp> result;
    QSet<QString> executables;
    for (const auto &v : visibleApps()) {
        if (executables.contains(v.app.executable)) continue;
        executables.insert(v.app.executable);
        result << v.app;
    }
    std::sort(result.begin(), result.end(),
              [](const DesktopApp &a, const DesktopApp &b) { return lessIgnoringCase(a.name, b.name); });
    return result;
}

QStringList runningApps() {
    QSet<QString> paths, names;
    for (const auto &v : visibleApps()) {
        paths.insert(v.path);
        names.insert(v.app.executable);
    }
    QSet<QString> running;
    for (const QString &exe : ownProcessExecutables()) {
        const QString name = QFileInfo(exe).fileName();
        if (!paths.contains(exe) && !names.contains(name)) continue;
        if (kShellPrograms.contains(name, Qt::CaseInsensitive)) continue;
        running.insert(name);
    }
    QStringList result(running.begin(), running.end());
    std::sort(result.begin(), result.end(), lessIgnoringCase);
    return result;
}

} // namespace tessaro
