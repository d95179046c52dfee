#pragma once
// A subscription kept only on this computer, added from pasted text.

#include "core/settings.h"
#include "core/sub_info.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tessaro {

struct LocalSub {
    QString id;
    QString name;
    QString source;   // a subscription URL, or "links:" followed by the pasted text
    double added = 0; // milliseconds since 1970 UTC
    SubInfo info =
        {}; // what the subscription server said about it last time (key "info", kept when not empty)

    bool operator==(const LocalSub &) const = default;

    QJsonObject toJson() const;
    static std::optional<LocalSub> fromJson(const QJsonValue &value);

    // The list under "localSubs"; anything missing or undecodable gives an empty list.
    static QList<LocalSub> load(const SettingsStore &store);
    static void save(SettingsStore &store, const QList<LocalSub> &subs);
};

} // namespace tessaro
