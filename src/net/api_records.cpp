/*
 * Decodes and encodes the backend records with a small Reader that checks each member's JSON type
 * and keeps reading after a failure, so a single ok() check at the end decides the whole record.
 * Optional members treat absent or null as no value, and put writes them back only when they are
 * set, so toJson leaves them out. Me decodes each element of its subs array as a Sub.
 */
#include "api_records.h"

#include <QJsonArray>

namespace tessaro {

namespace {

// Reads members in order and remembers whether a required one was missing or mistyped.
class Reader {
public:
    explicit Reader(const QJsonObject &o)
        : o_(o) {}
    bool ok() const { return ok_; }

    // A missing or mistyped key still returns Qt's default (empty string, 0, false or empty
    // array), so the record can be constructed fully; ok() is then false.
    QString string(const char *key) { return required(key, QJsonValue::String).toString(); }
    double number(const char *key) { return required(key, QJsonValue::Double).toDouble(); }
    bool boolean(const char *key) { return required(key, QJsonValue::Bool).toBool(); }
    QJsonArray array(const char *key) { return required(key, QJsonValue::Array).toArray(); }

    std::optional<QString> optString(const char *key) {
        const auto v = optional(key, QJsonValue::String);
        return v ? std::optional(v->toString()) : std::nullopt;
    }
    std::optional<double> optNumber(const char *key) {
        const auto v = optional(key, QJsonValue::Double);
        return v ? std::optional(v->toDouble()) : std::nullopt;
    }
    std::optional<bool> optBool(const char *key) {
        const auto v = optional(key, QJsonValue::Bool);
        return v ? std::optional(v->toBool()) : std::nullopt;
    }

private:
    QJsonValue required(const char *key, QJsonValue::Type type) {
        const QJsonValue v = o_.value(QLatin1String(key));
        // The flag only ever goes from true to false, so a single bad member is enough to fail the
        // record.
        if (v.type() != type) ok_ = false;
        return v;
    }
    // Absent and null mean no value; any other type than `type` fails the record.
    std::optional<QJsonValue> optional(const char *key, QJsonValue::Type type) {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        if (v.type() != type) {
            ok_ = false;
            return std::nullopt;
        }
        return v;
    }

    // Holds a reference, so a Reader must not outlive the object it was given.
    const QJsonObject &o_;
    bool ok_ = true;
};

template <class T> void put(QJsonObject &o, const char *key, const std::optional<T> &value) {
    if (value) o.insert(QLatin1String(key), *value);
}

} // namespace

std::optional<Sub> Sub::fromJson(const QJsonObject &o) {
    Reader r(o);
    // "blocked" is required while expiresAt, name and local may be absent or null; an absent
    // expiresAt means no expiry.
    Sub s{r.string("key"),      r.string("sub"),     r.optNumber("expiresAt"),
          r.boolean("blocked"), r.optString("name"), r.optBool("local")};
    return r.ok() ? std::optional(s) : std::nullopt;
}

QJsonObject Sub::toJson() const {
    QJsonObject o{{"key", key}, {"sub", sub}, {"blocked", blocked}};
    put(o, "expiresAt", expiresAt);
    put(o, "name", name);
    put(o, "local", local);
    return o;
}

std::optional<Me> Me::fromJson(const QJsonObject &o) {
    Reader r(o);
    Me me{r.string("login"), r.optString("email"), r.string("role"), r.optString("tg"), {}};
    // A missing or non-array subs reads as an empty array here, and r.ok() rejects the record
    // afterwards; a single bad element returns none at once.
    for (const auto &v : r.array("subs")) {
        const auto sub = v.isObject() ? Sub::fromJson(v.toObject()) : std::nullopt;
        if (!sub) return std::nullopt;
        me.subs << *sub;
    }
    return r.ok() ? std::optional(me) : std::nullopt;
}

QJsonObject Me::toJson() const {
    QJsonArray array;
    for (const auto &s : subs)
        array.append(s.toJson());
    QJsonObject o{{"login", login}, {"role", role}, {"subs", array}};
    put(o, "email", email);
    put(o, "tg", tg);
    return o;
}

std::optional<Order> Order::fromJson(const QJsonObject &o) {
    Reader r(o);
    Order order{r.string("id"),     r.number("when"),   r.string("plan"),    r.number("amount"),
                r.string("method"), r.string("status"), r.optString("promo")};
    return r.ok() ? std::optional(order) : std::nullopt;
}

QJsonObject Order::toJson() const {
    QJsonObject o{{"id", id},         {"when", when},     {"plan", plan},
                  {"amount", amount}, {"method", method}, {"status", status}};
    put(o, "promo", promo);
    return o;
}

std::optional<LinkStart> LinkStart::fromJson(const QJsonObject &o) {
    Reader r(o);
    LinkStart l{r.string("code"), r.string("secret"), r.string("url")};
    return r.ok() ? std::optional(l) : std::nullopt;
}

std::optional<LinkPoll> LinkPoll::fromJson(const QJsonObject &o) {
    Reader r(o);
    // A token of the wrong type fails the whole poll, even when status is not "done".
    LinkPoll p{r.string("status"), r.optString("token")};
    return r.ok() ? std::optional(p) : std::nullopt;
}

} // namespace tessaro
