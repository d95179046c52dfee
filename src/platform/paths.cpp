/*
 * Derives per-user folders from the XDG variables, with defaults under the home folder, and finds
 * resources and the install folder relative to the running executable. Folders for private data
 * pass through makePrivateFolder, and runtime or temporary folders are created with mode 0700.
 */
#include "paths.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::paths {
namespace {

constexpr const char *kAppFolder = "Tessaro";

// An XDG base folder: the variable when it holds an absolute path (relative ones are invalid by the
// XDG rules), else the default under the home folder.
QString xdgBase(const char *variable, const char *homeDefault) {
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(homeDefault);
}

// The folder of the running executable, symlinks resolved (a /usr/bin link into an install folder
// leads to the install folder).
QString executableDir() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace

QString configDir() {
    return xdgBase("XDG_CONFIG_HOME", ".config") + QLatin1Char('/') + QLatin1String(kAppFolder);
}

QString appSupportDir() {
    const QString dir =
        xdgBase("XDG_DATA_HOME", ".local/share") + QLatin1Char('/') + QLatin1String(kAppFolder);
    makePrivateFolder(dir);
    return dir;
}

void makePrivateFolder(const QString &dir) {
    QDir().mkpath(dir);
    const QByteArray folder = QFile::encodeName(dir);
    struct stat st {};
    // A symlink or a non-folder at the path stops here, so the chmod calls below are never applied
    // through a link.
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    ::chmod(folder.constData(), 0700);
    // Only plain files directly inside are tightened; subfolders and linked files keep their
    // modes.
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files)
        ::chmod(QFile::encodeName(file.filePath()).constData(), 0600);
}

QString logsDir() {
    return xdgBase("XDG_STATE_HOME", ".local/state") + QLatin1Char('/') + QLatin1String(kAppFolder) +
           QLatin1String("/logs");
}

QString makeLogsDir() {
    const QString logs = logsDir();
    // The parent goes first: otherwise mkpath for logs would create Tessaro with the umask's mode
    // and leave it so.
    makePrivateFolder(QFileInfo(logs).path());
    makePrivateFolder(logs);
    return logs;
}

QString resourcesDir() {
    const QString override = qEnvironmentVariable("TESSARO_RESOURCES");
    // A relative override is resolved against the current folder, e.g. "res" run from /home/u
    // becomes /home/u/res.
    if (!override.isEmpty()) return QDir::cleanPath(QDir::current().absoluteFilePath(override));
    return QDir::cleanPath(executableDir() + QLatin1String("/../share/tessaro"));
}

std::optional<QString> installDir() {
    const QString folder = QDir::cleanPath(executableDir() + QLatin1String("/.."));
    // Without the marker, nothing is reported for the parent folder, whatever else it holds.
    if (!QFileInfo(folder + QLatin1Char('/') + QLatin1String(kInstallMarker)).isFile()) return std::nullopt;
    return folder;
}

QString userRuntimeDir() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) return QDir::cleanPath(runtime);
    const QString dir = QDir::tempPath() + QStringLiteral("/tessaro-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(dir);
    ::mkdir(path.constData(), 0700);
    struct stat st {};
    // Rejects a link, another user's folder, or any group or other permission bit; mode 0755 gives
    // 055 here and fails.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return dir;
}

QString makePrivateTempDir() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(base) || !QFileInfo(base).isDir()) base = QStringLiteral("/tmp");
    // mkdtemp creates the folder with mode 0700 under a name nobody could have prepared.
    QByteArray pattern = QFile::encodeName(base + QLatin1String("/tessaro-XXXXXX"));
    // mkdtemp rewrites the six X's in place, so pattern ends up holding the created path.
    if (!::mkdtemp(pattern.data())) return {};
    return QFile::decodeName(pattern);
}

} // namespace tessaro::paths
