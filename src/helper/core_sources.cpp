#include "core_sources.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessaro::Helper {
namespace {

enum class Kind { service, core, database };

struct Wanted {
    const char *file;
    Kind kind;
};

// Everything the install script copies out of R, in its order.
constexpr Wanted kWanted[] = {{"bin/tessaro-svc", Kind::service},
                              {"bin/xray", Kind::core},
                              {"bin/sing-box", Kind::core},
                              {"geo/geoip.dat", Kind::database},
                              {"geo/geosite.dat", Kind::database}};

// Where Xray's own installer and the distributions put the routing databases.
const QStringList kDataFolders = {QStringLiteral("/usr/local/share/xray"), QStringLiteral("/usr/share/xray"),
                                  QStringLiteral("/usr/local/share/v2ray"),
                                  QStringLiteral("/usr/share/v2ray")};

QString baseName(const char *file) {
    return QFileInfo(QLatin1String(file)).fileName();
}

// The first executable file of that name in an absolute PATH folder; relative entries (".", "")
// would make the choice depend on the current folder, so they are skipped.
QString onPath(const QString &name, const QString &pathVariable) {
    for (const QString &dir : pathVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(dir)) continue;
        const QFileInfo candidate(dir + QLatin1Char('/') + name);
        if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
    }
    return {};
}

QString inFolders(const QString &name, const QStringList &folders) {
    for (const QString &dir : folders) {
        const QFileInfo candidate(dir + QLatin1Char('/') + name);
        if (candidate.isFile()) return candidate.absoluteFilePath();
    }
    return {};
}

} // namespace

CoreSources findCoreSources(const QString &resources, const QString &pathVariable,
                            const QStringList &dataFolders) {
    CoreSources sources;
    for (const Wanted &wanted : kWanted) {
        const QString name = baseName(wanted.file);
        const QFileInfo own(resources + QLatin1Char('/') + QLatin1String(wanted.file));
        if (own.isFile()) {
            sources.found.append({QLatin1String(wanted.file), own.absoluteFilePath(), false});
            continue;
        }
        QString system;
        if (wanted.kind == Kind::core) system = onPath(name, pathVariable);
        if (wanted.kind == Kind::database) system = inFolders(name, dataFolders);
        if (system.isEmpty())
            sources.missing.append(name);
        else
            sources.found.append({QLatin1String(wanted.file), system, true});
    }
    return sources;
}

CoreSources findCoreSources() {
    QStringList dataFolders;
    // Xray's own variable for its data folder comes first when set.
    const QString asset = qEnvironmentVariable("XRAY_LOCATION_ASSET");
    if (QDir::isAbsolutePath(asset)) dataFolders.append(asset);
    dataFolders.append(kDataFolders);
    return findCoreSources(paths::resourcesDir(), qEnvironmentVariable("PATH"), dataFolders);
}

QString missingCoresText(const QStringList &missing) {
    return QStringLiteral("Не найдено: %1. Установите Xray и sing-box из дистрибутива или скачайте Tessaro "
                          "вместе с ними.")
        .arg(missing.join(QStringLiteral(", ")));
}

QStringList systemSourceLines(const CoreSources &sources) {
    QStringList lines;
    for (const CoreSource &source : sources.found)
        if (source.fromSystem)
            lines.append(
                QStringLiteral("%1: %2 (из системы)").arg(QFileInfo(source.file).fileName(), source.path));
    return lines;
}

bool stageCoreSources(const CoreSources &sources, const QString &folder) {
    for (const CoreSource &source : sources.found) {
        const QString link = folder + QLatin1Char('/') + source.file;
        if (!QDir().mkpath(QFileInfo(link).path()) || !QFile::link(source.path, link)) return false;
    }
    return true;
}

} // namespace tessaro::Helper
