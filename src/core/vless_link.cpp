// One vless:// share link to an Xray client document.

#include "json_writer.h"
#include "percent_decoding.h"
#include "subscription.h"

#include <QUrl>
#include <QUrlQuery>

namespace tessaro {

namespace {

// A link carries a dozen parameters at most: a linear search beats hashing them.
using Params = QList<std::pair<QString, QString>>;

// When a parameter is repeated, the last one wins.
QString param(const Params &params, const char *name, const QString &fallback = {}) {
    const QLatin1String key(name);
    for (auto it = params.crbegin(); it != params.crend(); ++it)
        if (it->first == key) return it->second;
    return fallback;
}

// "type" and "security" fall back on empty values too.
QString nonEmptyParam(const Params &params, const char *name, const QString &fallback) {
    const QString value = param(params, name);
    return value.isEmpty() ? fallback : value;
}

void writeStreamSettings(JsonWriter &out, const Params &params, const QString &host) {
    const QString network = nonEmptyParam(params, "type", QStringLiteral("tcp"));
    const QString security = nonEmptyParam(params, "security", QStringLiteral("none"));
    const QString fingerprint = param(params, "fp", QStringLiteral("chrome"));
    const QString path = param(params, "path", QStringLiteral("/"));
    const QString hostHeader = param(params, "host");

    out.beginObject().field("network", network).field("security", security);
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
            for (QStringView protocol : QStringView(alpn).split(QLatin1Char(',')))
                out.value(protocol);
            out.endArray();
        }
        out.endObject();
    }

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
    out.endObject();
}

// The user id is sometimes percent-encoded twice by the panels that make the links.
QString userId(const QUrl &url) {
    const QString raw = url.userName(QUrl::FullyEncoded);
    const QString once = percentDecoded(raw).value_or(raw);
    return percentDecoded(once).value_or(once);
}

} // namespace

std::optional<QJsonObject> vlessToConfig(const QString &link) {
    const QUrl url(QStringLiteral("http") + link.mid(5), QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    // The ASCII (punycode) form is what the core can resolve.
    QString host = url.host(QUrl::FullyEncoded);
    while (host.startsWith(QLatin1Char('[')))
        host.remove(0, 1);
    while (host.endsWith(QLatin1Char(']')))
        host.chop(1);
    if (host.isEmpty()) return std::nullopt;

    const Params params = QUrlQuery(url).queryItems(QUrl::FullyDecoded);

    QString name = url.fragment(QUrl::FullyDecoded);
    if (name.isEmpty()) name = host;

    JsonWriter out;
    out.beginObject().field("remarks", name).key("outbounds").beginArray();

    out.beginObject().field("tag", u"proxy").field("protocol", u"vless");
    out.key("settings")
        .beginObject()
        .key("vnext")
        .beginArray()
        .beginObject()
        .field("address", host)
        .field("port", url.port(443))
        .key("users")
        .beginArray()
        .beginObject()
        .field("id", userId(url))
        .field("encryption", param(params, "encryption", QStringLiteral("none")))
        .field("flow", param(params, "flow"))
        .endObject()
        .endArray()
        .endObject()
        .endArray()
        .endObject();
    out.key("streamSettings");
    writeStreamSettings(out, params, host);
    out.endObject();

    out.beginObject().field("tag", u"direct").field("protocol", u"freedom").endObject();
    out.beginObject().field("tag", u"block").field("protocol", u"blackhole").endObject();
    out.endArray().endObject();
    return out.object();
}

} // namespace tessaro
