#pragma once
// A settings store that keeps its values in memory only: demonstration runs write nothing of the
// user's.

#include "core/settings.h"

#include <QHash>

namespace tessaro {

class VolatileStore : public SettingsStore {
public:
    std::optional<QByteArray> data(const QString &key) const override {
        const auto it = values_.find(key);
        return it == values_.end() ? std::nullopt : std::optional(*it);
    }
    void setData(const QString &key, const QByteArray &value) override { values_.insert(key, value); }
    QString string(const QString &key) const override { return QString::fromUtf8(values_.value(key)); }
    void setString(const QString &key, const QString &value) override { values_.insert(key, value.toUtf8()); }
    void remove(const QString &key) override { values_.remove(key); }

private:
    QHash<QString, QByteArray> values_;
};

} // namespace tessaro
