/*
 * Generates one random login per start and writes it into both core documents: the same user and
 * password go into the accounts of Xray's SOCKS and HTTP inbounds and into sing-box's proxy
 * outbound, so the two cores agree. A helper copies a JSON array, takes out each object whose tag
 * matches, changes it and writes it back, then returns the copy for the caller to store.
 */
#include "start_secrets.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <array>

namespace tessaro::Helper {
namespace {

// Six 32-bit words give 24 bytes, which Base64 turns into exactly 32 characters with no padding.
constexpr int kSecretWords = 6; // 24 bytes

// Random bytes from the system's generator, as URL-safe Base64 (fits HTTP headers and the SOCKS
// login's 255-byte fields).
QString freshSecret() {
    std::array<quint32, kSecretWords> words;
    QRandomGenerator::system()->fillRange(words.data(), kSecretWords);
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), sizeof words);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Applies `change` to every object in `array` whose `key` is `value`.
template <class Change>
QJsonArray changed(QJsonArray array, const char *key, const char *value, Change change) {
    for (qsizetype i = 0; i < array.size(); ++i) {
        QJsonObject entry = array[i].toObject();
        // Non-object entries read as empty objects, fail the match and stay as they were.
        if (entry.value(QLatin1String(key)) != QLatin1String(value)) continue;
        change(entry);
        array[i] = entry;
    }
    return array;
}

} // namespace

void addStartSecrets(QJsonObject &xray, QJsonObject &singbox) {
    const QString user = freshSecret(), password = freshSecret();
    const QJsonArray accounts{
        QJsonObject{{QStringLiteral("user"), user}, {QStringLiteral("pass"), password}}};

    QJsonArray inbounds =
        changed(xray.value(QLatin1String("inbounds")).toArray(), "tag", "socks", [&](QJsonObject &inbound) {
            QJsonObject settings = inbound.value(QLatin1String("settings")).toObject();
            // Only the SOCKS inbound is switched to password authentication; the HTTP inbound
            // receives the accounts alone.
            settings[QLatin1String("auth")] = QStringLiteral("password");
            settings[QLatin1String("accounts")] = accounts;
            inbound[QLatin1String("settings")] = settings;
        });
    xray[QLatin1String("inbounds")] = changed(inbounds, "tag", "http", [&](QJsonObject &inbound) {
        QJsonObject settings = inbound.value(QLatin1String("settings")).toObject();
        settings[QLatin1String("accounts")] = accounts;
        inbound[QLatin1String("settings")] = settings;
    });
    singbox[QLatin1String("outbounds")] = changed(singbox.value(QLatin1String("outbounds")).toArray(), "tag",
                                                  "proxy", [&](QJsonObject &outbound) {
                                                      outbound[QLatin1String("username")] = user;
                                                      outbound[QLatin1String("password")] = password;
                                                  });
}

} // namespace tessaro::Helper
