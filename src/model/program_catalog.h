#pragma once
// The programs the split-tunnel choosers offer: the installed applications and those running now.
// Scanning the XDG application folders and /proc takes tens of milliseconds with a few hundred
// entries, so it runs in the thread pool and the views read the last scan.

#include "platform/desktop_apps.h"

#include <QHash>
#include <QObject>

namespace tessaro {

class ProgramCatalog : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QList<DesktopApp> &installed() const { return installed_; }
    // Executable names running now (as platform's runningApps() lists them).
    const QStringList &running() const { return running_; }
    // The installed entry of an executable; null when there is none.
    const DesktopApp *entry(const QString &executable) const;
    // Rescans both lists off the interface thread; changed() follows. A refresh asked for while one
    // runs is made once that one is in.
    void refresh();
    bool scanning() const { return scanning_; }

signals:
    void changed();

private:
    struct Scan {
        QList<DesktopApp> installed;
        QStringList running;
    };
    void take(Scan scan);

    QList<DesktopApp> installed_;
    QHash<QString, qsizetype> byExecutable_;
    QStringList running_;
    bool scanning_ = false;
    bool again_ = false;
};

} // namespace tessaro
