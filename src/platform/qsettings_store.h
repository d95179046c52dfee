#pragma once
// The settings store on Linux: QSettings, an INI file at ~/.config/Tessaro/Tessaro.conf.

#include "core/settings.h"

#include <QSettings>

namespace tessaro {

class QSettingsStore : public SettingsStore {
public:
    QSettingsStore();

    std::optional<QByteArray> data(const QString &key) const override;
    void setData(const QString &key, const QByteArray &value) override;
    QString string(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    void sync();

    QSettings settings_;
};

} // namespace tessaro
