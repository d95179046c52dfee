#pragma once
// Pure text processing that turns pasted text and subscription bodies into server entries.

#include "expected.h"
#include "server_config.h"
#include "sub_error.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace tessaro {

struct KeyInput {
    enum class Kind { accountKey, subscriptionUrl, links };
    Kind kind;
    QString value;
    bool operator==(const KeyInput &) const = default;
};

// What the add field shows when parseKeyInput recognises nothing.
extern const char *const kNotAKeyMessage;

std::optional<KeyInput> parseKeyInput(const QString &text);

// A list longer than this is cut (with a note in the log): no real subscription comes near it.
inline constexpr qsizetype kMaxServers = 10'000;

// A body's servers and what it held besides them.
struct SubscriptionBody {
    ServerList servers;
    QMap<QString, int> unsupported; // what the core cannot connect to ("hysteria2") → lines
    QMap<QString, int> malformed;   // "vmess bad_base64" → lines (scheme and reason, never the link)
    qsizetype cut = 0;              // servers past kMaxServers

    // "2 сервера пропущены: hysteria2 не поддерживается"; "" when nothing unsupported was there.
    QString note() const;
    // One line per kind of skipped link and one for the cut, for the log.
    QStringList logLines() const;
};

// Entries of a subscription body or of pasted inline text; SubError::empty when none is usable
// (naming what was skipped, if anything was), SubError::tooLarge above kMaxBodyBytes.
Expected<SubscriptionBody, SubError> readSubscription(const QString &text);
// The same, servers only.
Expected<ServerList, SubError> parseSubscription(const QString &text);

// One vless:// link as an Xray client document; absent when it does not parse or has no host.
std::optional<QJsonObject> vlessToConfig(const QString &link);

QString cleanName(const QString &text);
std::optional<QString> countryCode(const QString &text);
QString protoOf(const QJsonObject &document);

} // namespace tessaro
