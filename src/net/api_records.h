#pragma once
// The backend's records. Decoding follows the keys exactly: a required key that is missing or of
// the wrong JSON type fails the whole record; unknown keys are ignored; an absent optional is omitted
// when encoding.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessaro {

struct Sub {
    QString key;
    QString sub;
    std::optional<double> expiresAt; // milliseconds since 1970 UTC; absent: no expiry
    bool blocked = false;
    std::optional<QString> name;
    std::optional<bool> local;

    QString id() const { return key; }
    bool operator==(const Sub &) const = default;
    static std::optional<Sub> fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
};

struct Me {
    QString login;
    std::optional<QString> email;
    QString role;
    std::optional<QString> tg;
    QList<Sub> subs;

    bool operator==(const Me &) const = default;
    static std::optional<Me> fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
};

struct Order {
    QString id;
    double when = 0; // milliseconds since 1970 UTC
    QString plan;
    double amount = 0;
    QString method;
    QString status;
    std::optional<QString> promo;

    bool operator==(const Order &) const = default;
    static std::optional<Order> fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
};

struct LinkStart {
    QString code;
    QString secret;
    QString url;

    bool operator==(const LinkStart &) const = default;
    static std::optional<LinkStart> fromJson(const QJsonObject &o);
};

struct LinkPoll {
    QString status; // "done" (with a token), "expired", anything else: still waiting
    std::optional<QString> token;

    bool operator==(const LinkPoll &) const = default;
    static std::optional<LinkPoll> fromJson(const QJsonObject &o);
};

// The account's copy of the split-tunnel lists.
struct RemoteSettings {
    QStringList sites;
    std::optional<QStringList> apps; // absent when the server keeps no list for this platform
    double updatedAt = 0;

    bool operator==(const RemoteSettings &) const = default;
};

} // namespace tessaro
