#pragma once
// Where the installer takes each file it copies into the service folder: the resources folder of
// this copy first; for the cores and their databases, what the system already has when this copy
// carries none (a distribution's xray or sing-box on PATH, their usual data folders).

#include "helper_error.h"

#include <QString>
#include <QStringList>

namespace tessaro::Helper {

struct CoreSource {
    QString file; // as the install script names it below R: "bin/xray", "geo/geoip.dat", ...
    QString path; // where it is taken from
    bool fromSystem = false;
};

struct CoreSources {
    QList<CoreSource> found;
    QStringList missing; // file names with no source anywhere: "xray", "geosite.dat", ...
};

// Looks for every file the install script copies: in `resources`, then (cores only) in the absolute
// folders of `pathVariable`, then (databases only) in `dataFolders`.
CoreSources findCoreSources(const QString &resources, const QString &pathVariable,
                            const QStringList &dataFolders);
// The same for this copy's resources folder, $PATH and the usual Xray data folders.
CoreSources findCoreSources();

// The error for files found nowhere, and the names it carries.
HelperError coresMissing(const QStringList &missing);
QStringList missingNames(const HelperError &error);
// One short sentence naming the missing files and where they were looked for.
QString missingCoresText(const QStringList &missing);
// Where to get the cores and how to point Tessaro at them (the window's "Подробнее").
extern const char *const kCoresHelp;

// A core as the settings page shows it.
struct CoreInfo {
    QString title;   // "Xray", "sing-box"
    QString version; // "" when the program is missing or did not say
    bool found = false;
    bool fromSystem = false;
    QString path;
    bool operator==(const CoreInfo &) const = default;
};
// Asks each found core for its version (blocks for up to a few seconds per core).
QList<CoreInfo> coreInfo(const CoreSources &sources);
// The version in a core's "version" output: its first token made of dot-separated numbers.
QString parseCoreVersion(const QString &output);
// The settings row: versions on the first line ("не найдено" per missing core), which copies on the
// second.
QString coresSummary(const QList<CoreInfo> &cores);
// One line per file taken from the system, for the installer to say what it used.
QStringList systemSourceLines(const CoreSources &sources);

// Lays out `folder` as a resources folder (bin/, geo/) whose entries link to the found sources, so
// the install script copies them out as it copies its own. False when a link cannot be made.
bool stageCoreSources(const CoreSources &sources, const QString &folder);

} // namespace tessaro::Helper
