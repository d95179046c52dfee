// Shared by the share-link converters.

#include "share_link.h"

#include <QUrlQuery>

namespace tessaro::links {

Params queryParams(const QUrl &url) {
    // Values come back fully decoded ("%2F" becomes "/"), in link order, which param relies on to
    // pick the last.
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

QString param(const Params &params, const char *name, const QString &fallback) {
    const QLatin1String key(name);
    // The search runs from the end, so "?type=ws&type=grpc" gives "grpc".
    for (auto it = params.crbegin(); it != params.crend(); ++it)
        if (it->first == key) return it->second;
    return fallback;
}

QString nonEmptyParam(const Params &params, const char *name, const QString &fallback) {
    const QString value = param(params, name);
    // Unlike param, this also falls back when the parameter is present but empty, as in "type=".
    return value.isEmpty() ? fallback : value;
}

void writeStreamSettings(JsonWriter &out, const Params &params, const QString &host) {
    // network and security fall back on empty values, while fp, path and host use param, so an
    // explicit "fp=" stays empty.
    const QString network = nonEmptyParam(params, "type", QStringLiteral("tcp"));
    const QString security = nonEmptyParam(params, "security", QStringLiteral("none"));
    const QString fingerprint = param(params, "fp", QStringLiteral("chrome"));
    const QString path = param(params, "path", QStringLiteral("/"));
    const QString hostHeader = param(params, "host");

    out.beginObject().field("network", network).field("security", security);
    // Reality takes serverName only from "sni", with no fallback; TLS below falls back on the link
    // host.
    if (security == QLatin1String("reality")) {
        out.key("realitySettings")
            .beginObject()
            .field("serverName", param(params, "sni"))
            .field("fingerprint", fingerprint)
            .field("publicKey", param(params, "pbk"))
            .field("shortId", param(params, "sid"))
            .field("spiderX", param(params, "spx"))
            .endObject();
    } else if (security == QLatin1String("tls")) {
        out.key("tlsSettings")
            .beginObject()
            .field("serverName", param(params, "sni", host))
            .field("fingerprint", fingerprint);
        const QString alpn = param(params, "alpn");
        if (!alpn.isEmpty()) {
            out.key("alpn").beginArray();
            // "h2,http/1.1" becomes ["h2", "http/1.1"]. Empty pieces are kept, so "h2," also
            // writes an empty entry.
            for (QStringView protocol : QStringView(alpn).split(QLatin1Char(',')))
                out.value(protocol);
            out.endArray();
        }
        out.endObject();
    }

    // Only ws, grpc and xhttp get a settings object; any other network writes only its "network"
    // field.
    if (network == QLatin1String("ws")) {
        out.key("wsSettings").beginObject().field("path", path).field("host", hostHeader).endObject();
    } else if (network == QLatin1String("grpc")) {
        out.key("grpcSettings").beginObject().field("serviceName", param(params, "serviceName")).endObject();
    } else if (network == QLatin1String("xhttp")) {
        out.key("xhttpSettings")
            .beginObject()
            .field("path", path)
            .field("host", hostHeader)
            .field("mode", param(params, "mode", QStringLiteral("auto")))
            .endObject();
    }
    // Closes the object opened above; the caller writes the "streamSettings" key before calling.
    out.endObject();
}

QString bareHost(const QUrl &url) {
    QString host = url.host(QUrl::FullyEncoded);
    // Both loops strip brackets, so "[::1]" gives "::1".
    while (host.startsWith(QLatin1Char('[')))
        host.remove(0, 1);
    while (host.endsWith(QLatin1Char(']')))
        host.chop(1);
    return host;
}

std::optional<int> linkPort(const QUrl &url, std::optional<int> fallback) {
    // -1 means the link gave no port. 0 and values above 65535 are rejected rather than replaced
    // by the fallback.
    const int port = url.port(-1);
    if (port == -1) return fallback;
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

QString linkName(const QUrl &url, const QString &host) {
    const QString fragment = url.fragment(QUrl::FullyDecoded);
    return fragment.isEmpty() ? host : fragment;
}

void beginDocument(JsonWriter &out, const QString &name, const char *protocol) {
    // Leaves the outbounds array and the proxy outbound object open. The caller writes its
    // "settings" and "streamSettings" into that object and must then call endDocument, which
    // closes them.
    out.beginObject().field("remarks", name).key("outbounds").beginArray();
    out.beginObject().field("tag", u"proxy").field("protocol", QString::fromLatin1(protocol));
}

QJsonObject endDocument(JsonWriter &out) {
    // Closes the proxy outbound, then adds the direct and block outbounds after it.
    out.endObject();
    out.beginObject().field("tag", u"direct").field("protocol", u"freedom").endObject();
    out.beginObject().field("tag", u"block").field("protocol", u"blackhole").endObject();
    out.endArray().endObject();
    return out.object();
}

} // namespace tessaro::links
