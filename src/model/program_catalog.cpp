/*
 * Scans installed and running programs on a worker thread and indexes the installed ones by
 * executable. `refresh` runs at most one scan at a time; `take` stores the result on the object's
 * thread, rebuilds the index and emits `changed`.
 */
#include "program_catalog.h"

#include <QFutureWatcher>
#include <QtConcurrent>

namespace tessaro {

const DesktopApp *ProgramCatalog::entry(const QString &executable) const {
    const auto it = byExecutable_.constFind(executable);
    // The pointer points into installed_ and stays valid only until the next take replaces the
    // list.
    return it == byExecutable_.cend() ? nullptr : &installed_[*it];
}

void ProgramCatalog::refresh() {
    // Any number of refreshes during a scan fold into one rerun after it.
    if (scanning_) {
        again_ = true;
        return;
    }
    scanning_ = true;
    // The watcher is this object's child: a catalog destroyed mid-scan never hears of the result.
    auto *watcher = new QFutureWatcher<Scan>(this);
    QObject::connect(watcher, &QFutureWatcher<Scan>::finished, this, [this, watcher] {
        watcher->deleteLater();
        take(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([] { return Scan{installedApps(), runningApps()}; }));
}

void ProgramCatalog::take(Scan scan) {
    scanning_ = false;
    installed_ = std::move(scan.installed);
    running_ = std::move(scan.running);
    byExecutable_.clear();
    // For duplicate executables the later entry wins, since insert replaces the earlier index.
    for (qsizetype i = 0; i < installed_.size(); ++i)
        byExecutable_.insert(installed_[i].executable, i);
    emit changed();
    // scanning_ is already false here, so the rerun starts a fresh scan and again_ is cleared
    // first.
    if (std::exchange(again_, false)) refresh();
}

} // namespace tessaro
