#pragma once
// What a subscription server says about the subscription beside the body: traffic used and allowed,
// expiry, title and how often to refresh ("subscription-userinfo", "profile-title",
// "profile-update-interval").

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace tessaro {

struct SubInfo {
    std::optional<qint64> upload, download; // bytes used
    std::optional<qint64> total;            // bytes allowed; 0 means without a limit
    std::optional<qint64> expireSecs;       // Unix time; 0 means without an end
    QString title;
    std::optional<int> updateHours;

    bool isEmpty() const { return *this == SubInfo{}; }
    QJsonObject toJson() const;
    static SubInfo fromJson(const QJsonObject &object);
    bool operator==(const SubInfo &) const = default;
};

// The three header values as received (empty when absent); malformed values are left out.
SubInfo subInfoFromHeaders(const QByteArray &userinfo, const QByteArray &title, const QByteArray &interval);

// "12,3 из 100 ГБ · до 31 декабря"; the year only when it is not the current one; "" when the
// headers said nothing about traffic or expiry.
QString quotaLine(const SubInfo &info, qint64 nowMs);

} // namespace tessaro
