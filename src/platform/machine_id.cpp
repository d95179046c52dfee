/*
 * Picks a machine identifier: the trimmed system file when it has content, else one kept in the
 * settings store, created and saved the first time.
 */
#include "machine_id.h"

#include <QFile>
#include <QUuid>

namespace tessaro {

QString machineID(SettingsStore &store, const QString &machineIdFile) {
    QFile file(machineIdFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QString id = QString::fromUtf8(file.readAll()).trimmed();
        // A file holding only whitespace is treated like an unreadable one.
        if (!id.isEmpty()) return id;
    }
    const QString key = QStringLiteral("installId");
    QString id = store.string(key);
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        store.setString(key, id);
    }
    return id;
}

} // namespace tessaro
