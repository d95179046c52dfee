#pragma once
// Pure text processing that turns pasted text and subscription bodies into server entries.

#include "expected.h"
#include "server_config.h"
#include "sub_error.h"

#include <QJsonObject>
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

// Entries of a subscription body or of pasted inline text; SubError::empty when none is usable.
Expected<ServerList, SubError> parseSubscription(const QString &text);

// One vless:// link as an Xray client document; absent when it does not parse or has no host.
std::optional<QJsonObject> vlessToConfig(const QString &link);

QString cleanName(const QString &text);
std::optional<QString> countryCode(const QString &text);
QString protoOf(const QJsonObject &document);

} // namespace tessaro
