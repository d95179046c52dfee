#pragma once
// The pieces every share-link converter shares: query parameters, the stream settings (transport and
// security) they describe, the host and port of the server, and the document around the outbound.

#include "json_writer.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace tessaro::links {

// A link carries a dozen parameters at most: a linear search beats hashing them.
using Params = QList<std::pair<QString, QString>>;

Params queryParams(const QUrl &url);

// When a parameter is repeated, the last one wins.
QString param(const Params &params, const char *name, const QString &fallback = {});
// Falls back on an empty value too.
QString nonEmptyParam(const Params &params, const char *name, const QString &fallback);

// "type", "security", "sni", "fp", "alpn", "pbk", "sid", "spx", "path", "host", "serviceName" and "mode"
// as a vless:// link gives them. "allowInsecure" is never carried: it would turn off the certificate
// check, and current Xray refuses to start with it.
void writeStreamSettings(JsonWriter &out, const Params &params, const QString &host);

// The URL host in the ASCII (punycode) form the core resolves, IPv6 brackets removed.
QString bareHost(const QUrl &url);

// A port in 1…65535, or `fallback` when the link gives none.
std::optional<int> linkPort(const QUrl &url, std::optional<int> fallback = std::nullopt);

// The name is the fragment, else the host.
QString linkName(const QUrl &url, const QString &host);

// The document: "remarks", then the outbound the caller writes between these two (tagged "proxy"),
// then direct and block.
void beginDocument(JsonWriter &out, const QString &name, const char *protocol);
QJsonObject endDocument(JsonWriter &out);

} // namespace tessaro::links
