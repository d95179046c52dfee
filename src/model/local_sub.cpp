/*
 * Converts local subscriptions to JSON and back, and keeps the whole list as one JSON array under
 * a single settings key. `save` writes each entry's object, and `load` parses that array and
 * decodes each entry with `fromJson`, so the two must agree on field names.
 */
#include "local_sub.h"

#include "core/json_util.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tessaro {
namespace {
const QString kLocalSubsKey = QStringLiteral("localSubs");
}

QJsonObject LocalSub::toJson() const {
    QJsonObject o{{"id", id}, {"name", name}, {"source", source}, {"added", added}};
    // An empty info is left out; fromJson then reads the missing key as an empty object.
    if (!info.isEmpty()) o.insert(QLatin1String("info"), info.toJson());
    return o;
}

std::optional<LocalSub> LocalSub::fromJson(const QJsonValue &value) {
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QLatin1String("id")), name = o.value(QLatin1String("name")),
                     source = o.value(QLatin1String("source")), added = o.value(QLatin1String("added"));
    // Fields are checked by JSON type, so an "added" stored as a string rejects the entry. Info is
    // not checked: a non-object value reaches SubInfo::fromJson as an empty object.
    if (!id.isString() || !name.isString() || !source.isString() || !added.isDouble()) return std::nullopt;
    return LocalSub{id.toString(), name.toString(), source.toString(), added.toDouble(),
                    SubInfo::fromJson(o.value(QLatin1String("info")).toObject())};
}

QList<LocalSub> LocalSub::load(const SettingsStore &store) {
    const auto bytes = store.data(kLocalSubsKey);
    if (!bytes) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isArray()) return {};
    QList<LocalSub> subs;
    for (const QJsonValue &v : doc.array()) {
        auto sub = fromJson(v);
        // An entry saved by a version with different fields therefore loses the whole list, not
        // just itself.
        if (!sub) return {}; // one bad entry makes the whole value undecodable
        subs << *sub;
    }
    return subs;
}

void LocalSub::save(SettingsStore &store, const QList<LocalSub> &subs) {
    QJsonArray array;
    for (const auto &s : subs)
        array.append(s.toJson());
    store.setData(kLocalSubsKey, jsonBytes(array));
}

} // namespace tessaro
