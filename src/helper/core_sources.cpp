/*
 * Locates the files the install script copies: the service program, the two cores and the two
 * routing databases. Each is taken from the application's own resources folder when present;
 * otherwise cores are looked up in the absolute PATH folders and databases in the data folders,
 * while the service program has no fallback. The resulting CoreSources feed coreInfo, which runs
 * each found core's "version" command, coresSummary and systemSourceLines for display, and
 * stageCoreSources, which symlinks every found file into a folder under its relative path. Missing
 * names travel inside a HelperError detail joined by ", ", and missingNames reads them back.
 */
#include "core_sources.h"

#include "helper.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace tessaro::Helper {
namespace {

enum class Kind { service, core, database };

// Each core's version command gets up to three seconds before it is killed.
constexpr int kVersionTimeoutMs = 3000;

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
    // Empty entries are dropped by the split; the remaining relative ones are skipped below.
    for (const QString &dir : pathVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(dir)) continue;
        const QFileInfo candidate(dir + QLatin1Char('/') + name);
        // Cores must be executable files, while inFolders accepts any file for the databases.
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
        // The bundled copy keeps its subfolder, as in resources/bin/xray; found entries are
        // reported under that same relative file.
        const QFileInfo own(resources + QLatin1Char('/') + QLatin1String(wanted.file));
        if (own.isFile()) {
            sources.found.append({QLatin1String(wanted.file), own.absoluteFilePath(), false});
            continue;
        }
        QString system;
        // Only cores and databases have a system fallback, so a service program not in resources
        // always ends up missing.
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
    // Only an absolute value is used; an unset, empty or relative variable adds nothing.
    if (QDir::isAbsolutePath(asset)) dataFolders.append(asset);
    dataFolders.append(kDataFolders);
    return findCoreSources(paths::resourcesDir(), qEnvironmentVariable("PATH"), dataFolders);
}

HelperError coresMissing(const QStringList &missing) {
    return HelperError{QString::fromLatin1(kCoresMissing), missing.join(QStringLiteral(", "))};
}

QStringList missingNames(const HelperError &error) {
    // Reverses coresMissing: an error without detail yields an empty list.
    return error.detail.value_or(QString()).split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

QString missingCoresText(const QStringList &missing) {
    bool core = false, database = false;
    for (const Wanted &wanted : kWanted) {
        if (!missing.contains(baseName(wanted.file))) continue;
        core = core || wanted.kind == Kind::core;
        database = database || wanted.kind == Kind::database;
    }
    // The own folder is always named; for example missing xray and geoip.dat gives "в своей папке,
    // в PATH и в папках данных Xray", while a missing service program alone names just the own
    // folder.
    QStringList places{QStringLiteral("в своей папке")};
    if (core) places << QStringLiteral("в PATH");
    if (database) places << QStringLiteral("в папках данных Xray");
    const QString where = places.size() == 1 ? places.first()
                                             : places.mid(0, places.size() - 1).join(QStringLiteral(", ")) +
                                                   QStringLiteral(" и ") + places.last();
    return QStringLiteral("Не найдены файлы VPN: %1 — Tessaro искал их %2.")
        .arg(missing.join(QStringLiteral(", ")), where);
}

const char *const kCoresHelp =
    "Tessaro включает VPN программами Xray и sing-box. Пакет или папка Tessaro, собранные с ними, "
    "несут свои копии; иначе Tessaro берёт xray и sing-box из PATH, а geoip.dat и geosite.dat — из "
    "/usr/local/share/xray, /usr/share/xray или таких же папок v2ray.\n\n"
    "Официальные сборки: Xray — github.com/XTLS/Xray-core/releases, sing-box — "
    "github.com/SagerNet/sing-box/releases; подойдут и пакеты вашего дистрибутива.\n\n"
    "Положите xray и sing-box в папку из PATH (например, /usr/local/bin), а geoip.dat и geosite.dat — в "
    "/usr/local/share/xray или в папку, которую называет переменная XRAY_LOCATION_ASSET. Затем нажмите "
    "кнопку включения ещё раз.";

QString parseCoreVersion(const QString &output) {
    // The token must be all digits with at least one dot, optionally after "v"; the first such
    // whitespace-separated token is returned without the "v", and a lone "2" does not match.
    static const QRegularExpression version(QStringLiteral("^v?(\\d+(?:\\.\\d+)+)$"));
    for (const QString &token : output.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (const auto m = version.match(token); m.hasMatch()) return m.captured(1);
    return {};
}

QList<CoreInfo> coreInfo(const CoreSources &sources) {
    const std::pair<const char *, const char *> cores[] = {{"bin/xray", "Xray"},
                                                           {"bin/sing-box", "sing-box"}};
    QList<CoreInfo> infos;
    for (const auto &[file, title] : cores) {
        // The title is set up front, so a core absent from sources still yields an entry with
        // found false and an empty version.
        CoreInfo info{QString::fromLatin1(title), {}, false, false, {}};
        for (const CoreSource &source : sources.found) {
            if (source.file != QLatin1String(file)) continue;
            info.found = true;
            info.fromSystem = source.fromSystem;
            info.path = source.path;
            // Runs synchronously; on timeout the process is killed and the version stays empty,
            // and output that holds no version token also leaves it empty.
            QProcess process;
            process.start(source.path, {QStringLiteral("version")});
            if (process.waitForFinished(kVersionTimeoutMs))
                info.version = parseCoreVersion(QString::fromUtf8(process.readAllStandardOutput()));
            else
                process.kill();
        }
        infos << info;
    }
    return infos;
}

QString coresSummary(const QList<CoreInfo> &cores) {
    QStringList versions, system, bundled;
    for (const CoreInfo &core : cores) {
        if (!core.found) {
            versions << core.title + QStringLiteral(" не найдено");
            continue;
        }
        // A found core without a parsed version is shown by title alone.
        versions << (core.version.isEmpty() ? core.title : core.title + u' ' + core.version);
        (core.fromSystem ? system : bundled) << core.title;
    }
    QString copies;
    // Only bundled copies give the "update with the app" line; any system copy lists those copies
    // instead, followed by the bundled ones after "; " when both kinds exist.
    if (system.isEmpty() && !bundled.isEmpty())
        copies = QStringLiteral("Встроенные — обновляются вместе с приложением");
    else if (!system.isEmpty())
        copies = QStringLiteral("Из системы: %1 — обновляйте их сами").arg(system.join(QStringLiteral(", ")));
    if (!system.isEmpty() && !bundled.isEmpty())
        copies += QStringLiteral("; встроенные: ") + bundled.join(QStringLiteral(", "));
    const QString first = versions.join(QStringLiteral(" · "));
    // When no core was found, the summary is the single line of "не найдено" entries.
    return copies.isEmpty() ? first : first + u'\n' + copies;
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
        // Stops at the first folder or link that cannot be made and returns false; links made
        // before it stay in place.
        if (!QDir().mkpath(QFileInfo(link).path()) || !QFile::link(source.path, link)) return false;
    }
    return true;
}

} // namespace tessaro::Helper
