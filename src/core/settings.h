#pragma once
// The routing settings: which programs and sites bypass the VPN and the last chosen server.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessaro {

// Where settings-like values are persisted (QSettings on Linux, memory in tests).
// "data" values are raw bytes.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<QByteArray> data(const QString &key) const = 0;
    virtual void setData(const QString &key, const QByteArray &value) = 0;
    virtual QString string(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};

struct Settings {
    QStringList excludedApps; // executable file names
    QStringList directSites;  // normalised hosts or dotted IPv4 addresses
    std::optional<QString> server;

    bool operator==(const Settings &) const = default;

    static Settings load(const SettingsStore &store);
    void save(SettingsStore &store) const;

    // The persistent JSON form, also used by settings sync.
    QByteArray toJson() const;
    static std::optional<Settings> fromJson(const QByteArray &bytes);
};

// The canonical host form of what the user typed as a site, or absent when it is not usable.
std::optional<QString> normalizeSite(const QString &text);

// "Не похоже на адрес сайта"
extern const char *const kNotASiteMessage;

} // namespace tessaro
