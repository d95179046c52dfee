#include "server_config.h"

#include "subscription.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <array>
#include <cstring>

namespace tessaro {

namespace {

QString remarksOf(const QJsonObject &json) {
    return json.value(QLatin1String("remarks")).toString();
}

QString nameOf(const QJsonObject &json, int index) {
    const QString name = cleanName(remarksOf(json));
    return name.isEmpty() ? QStringLiteral("Сервер ") + QString::number(index + 1) : name;
}

// A decimal text with an optional sign, as the port is sometimes written; 0 when it is not one.
int portFromText(QStringView text) {
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+'))) text = text.mid(1);
    if (text.isEmpty() || text.size() > 9) return 0;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
        value = value * 10 + (c.unicode() - '0');
    }
    return negative ? -value : value;
}

// An integer port or a decimal text; 0 when there is none.
int portOf(const QJsonValue &value) {
    if (value.isString()) return portFromText(value.toString());
    const double number = value.toDouble();
    return number >= 1 && number <= INT_MAX && number == double(int(number)) ? int(number) : 0;
}

// Ids only tell entries apart inside this process. A per-thread generator seeded from the system
// source spares thousands of entries a hardware random draw each.
QUuid newEntryId() {
    thread_local QRandomGenerator random = [] {
        std::array<quint32, 8> seed;
        QRandomGenerator::system()->fillRange(seed.data(), seed.size());
        return QRandomGenerator(seed.data(), qsizetype(seed.size()));
    }();
    std::array<quint32, 4> words;
    random.fillRange(words.data(), words.size());
    std::array<char, 16> bytes;
    std::memcpy(bytes.data(), words.data(), bytes.size());
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

} // namespace

ServerConfig::ServerConfig(QJsonObject json_, int index)
    : id(newEntryId())
    , json(std::move(json_))
    , name(nameOf(json, index))
    , country(countryCode(remarksOf(json)))
    , proto(protoOf(json)) {}

QList<Endpoint> ServerConfig::endpoints() const {
    QList<Endpoint> result;
    const QJsonArray outbounds = json.value(QLatin1String("outbounds")).toArray();
    for (const QJsonValue &outbound : outbounds) {
        const QJsonObject settings = outbound.toObject().value(QLatin1String("settings")).toObject();
        const QJsonValue vnext = settings.value(QLatin1String("vnext"));
        const QJsonArray servers =
            (vnext.isArray() ? vnext : settings.value(QLatin1String("servers"))).toArray();
        for (const QJsonValue &value : servers) {
            const QJsonObject server = value.toObject();
            const QJsonValue address = server.value(QLatin1String("address"));
            const int port = portOf(server.value(QLatin1String("port")));
            if (!address.isString() || port < 1) continue;
            const Endpoint endpoint{address.toString(), port};
            if (!result.contains(endpoint)) result << endpoint;
        }
    }
    return result;
}

} // namespace tessaro
