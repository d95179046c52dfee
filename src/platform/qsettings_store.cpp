// QSettingsStore: keys map one to one onto the INI file's general section.

#include "qsettings_store.h"

#include "paths.h"

#include <QFile>
#include <QFileInfo>

namespace tessaro {
namespace {

// The file holds subscription sources with their server credentials: its owner's alone.
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

// On Linux the native format is the INI file, named ~/.config/Tessaro/Tessaro.conf (IniFormat would
// pick ".ini"); $XDG_CONFIG_HOME moves it.
QSettingsStore::QSettingsStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                QStringLiteral("Tessaro")) {
    paths::makePrivateFolder(QFileInfo(settings_.fileName()).absolutePath());
}

// QSettings replaces the file on every write, with a mode from the umask.
void QSettingsStore::sync() {
    settings_.sync();
    QFile::setPermissions(settings_.fileName(), kPrivateFile);
}

std::optional<QByteArray> QSettingsStore::data(const QString &key) const {
    const QVariant value = settings_.value(key);
    if (!value.isValid()) return std::nullopt;
    return value.toByteArray();
}

// Written through at once: the application may be ended without a clean shutdown.
void QSettingsStore::setData(const QString &key, const QByteArray &value) {
    settings_.setValue(key, value);
    sync();
}

QString QSettingsStore::string(const QString &key) const {
    return settings_.value(key).toString();
}

void QSettingsStore::setString(const QString &key, const QString &value) {
    settings_.setValue(key, value);
    sync();
}

void QSettingsStore::remove(const QString &key) {
    settings_.remove(key);
    sync();
}

} // namespace tessaro
