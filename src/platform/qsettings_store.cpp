// QSettingsStore: keys map one to one onto the INI file's general section.

#include "qsettings_store.h"

namespace tessaro {

// On Linux the native format is the INI file, named ~/.config/Tessaro/Tessaro.conf (IniFormat would
// pick ".ini"); $XDG_CONFIG_HOME moves it.
QSettingsStore::QSettingsStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                QStringLiteral("Tessaro")) {}

std::optional<QByteArray> QSettingsStore::data(const QString &key) const {
    const QVariant value = settings_.value(key);
    if (!value.isValid()) return std::nullopt;
    return value.toByteArray();
}

// Written through at once: the application may be ended without a clean shutdown.
void QSettingsStore::setData(const QString &key, const QByteArray &value) {
    settings_.setValue(key, value);
    settings_.sync();
}

QString QSettingsStore::string(const QString &key) const {
    return settings_.value(key).toString();
}

void QSettingsStore::setString(const QString &key, const QString &value) {
    settings_.setValue(key, value);
    settings_.sync();
}

void QSettingsStore::remove(const QString &key) {
    settings_.remove(key);
    settings_.sync();
}

} // namespace tessaro
