#pragma once
// Where the installer takes each file it copies into the service folder: the resources folder of
// this copy first; for the cores and their databases, what the system already has when this copy
// carries none (a distribution's xray or sing-box on PATH, their usual data folders).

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

// What the settings page says when something is missing: the missing names, and what to do.
QString missingCoresText(const QStringList &missing);
// One line per file taken from the system, for the installer to say what it used.
QStringList systemSourceLines(const CoreSources &sources);

// Lays out `folder` as a resources folder (bin/, geo/) whose entries link to the found sources, so
// the install script copies them out as it copies its own. False when a link cannot be made.
bool stageCoreSources(const CoreSources &sources, const QString &folder);

} // namespace tessaro::Helper
