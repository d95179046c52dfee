// Settings: the persistent JSON form and its place in the store.

#include "settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tessaro {

namespace {

const QString kStoreKey = QStringLiteral("settings");

const QString kExcludedApps = QStringLiteral("excludedApps");
const QString kDirectSites = QStringLiteral("directSites");
const QString kServer = QStringLiteral("server");

// A JSON array whose every element is a string; anything else is a decoding error.
std::optional<QStringList> stringList(const QJsonValue &value) {
    if (!value.isArray()) return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString()) return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

} // namespace

QByteArray Settings::toJson() const {
    QJsonObject object{
        {kExcludedApps, QJsonArray::fromStringList(excludedApps)},
        {kDirectSites, QJsonArray::fromStringList(directSites)},
    };
    if (server) object.insert(kServer, *server);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Settings> Settings::fromJson(const QByteArray &bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();

    auto excluded = stringList(object.value(kExcludedApps));
    auto sites = stringList(object.value(kDirectSites));
    if (!excluded || !sites) return std::nullopt;

    Settings settings{std::move(*excluded), std::move(*sites), std::nullopt};
    // "server" may be missing or null; any other non-string value makes the record unreadable.
    const QJsonValue server = object.value(kServer);
    if (server.isString())
        settings.server = server.toString();
    else if (!server.isUndefined() && !server.isNull())
        return std::nullopt;
    return settings;
}

Settings Settings::load(const SettingsStore &store) {
    const std::optional<QByteArray> bytes = store.data(kStoreKey);
    if (!bytes) return {};
    return fromJson(*bytes).value_or(Settings{});
}

void Settings::save(SettingsStore &store) const {
    store.setData(kStoreKey, toJson());
}

} // namespace tessaro
