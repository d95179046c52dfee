// One vless:// share link to an Xray client document.

#include "json_writer.h"
#include "percent_decoding.h"
#include "subscription.h"

#include <QHash>
#include <QUrl>
#include <QUrlQuery>

namespace tessaro {

namespace {

using Params = QHash<QString, QString>;

QString param(const Params &params, const char *name, const QString &fallback = {})
{
    const auto it = params.constFind(QLatin1String(name));
    return it == params.cend() ? fallback : *it;
}

// "type" and "security" fall back on empty values too.
QString nonEmptyParam(const Params &params, const char *name, const QString &fallback)
{
    const QString value = param(params, name);
    return value.isEmpty() ? fallback : value;
}

void writeStreamSettings(JsonWriter &out, const Params &params, const QString &host)
{
    const QString network = nonEmptyParam(params, "type", QStringLiteral("tcp"));
    const QString security = nonEmptyParam(params, "security", QStringLiteral("none"));
    const QString fingerprint = param(params, "fp", QStringLiteral("chrome"));
    const QString path = param(params, "path", QStringLiteral("/"));
    const QString hostHeader = param(params, "host");

    out.beginObject().key("network").value(network).key("security").value(security);
    if (security == QLatin1String("reality")) {
        out.key("realitySettings")
            .beginObject()
            .key("serverName").value(param(params, "sni"))
            .key("fingerprint").value(fingerprint)
            .key("publicKey").value(param(params, "pbk"))
            .key("shortId").value(param(params, "sid"))
            .key("spiderX").value(param(params, "spx"))
            .endObject();
    } else if (security == QLatin1String("tls")) {
        out.key("tlsSettings")
            .beginObject()
            .key("serverName").value(param(params, "sni", host))
            .key("fingerprint").value(fingerprint);
        const QString alpn = param(params, "alpn");
        if (!alpn.isEmpty()) {
            out.key("alpn").beginArray();
            for (QStringView protocol : QStringView(alpn).split(QLatin1Char(','))) out.value(protocol);
            out.endArray();
        }
        out.endObject();
    }

    if (network == QLatin1String("ws")) {
        out.key("wsSettings").beginObject().key("path").value(path).key("host").value(hostHeader).endObject();
    } else if (network == QLatin1String("grpc")) {
        out.key("grpcSettings").beginObject().key("serviceName").value(param(params, "serviceName")).endObject();
    } else if (network == QLatin1String("xhttp")) {
        out.key("xhttpSettings")
            .beginObject()
            .key("path").value(path)
            .key("host").value(hostHeader)
            .key("mode").value(param(params, "mode", QStringLiteral("auto")))
            .endObject();
    }
    out.endObject();
}

// The user id is sometimes percent-encoded twice by the panels that make the links.
QString userId(const QUrl &url)
{
    const QString raw = url.userName(QUrl::FullyEncoded);
    const QString once = percentDecoded(raw).value_or(raw);
    return percentDecoded(once).value_or(once);
}

} // namespace

std::optional<QJsonObject> vlessToConfig(const QString &link)
{
    const QUrl url(QStringLiteral("http") + link.mid(5), QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    // The ASCII (punycode) form is what the core can resolve.
    QString host = url.host(QUrl::FullyEncoded);
    while (host.startsWith(QLatin1Char('['))) host.remove(0, 1);
    while (host.endsWith(QLatin1Char(']'))) host.chop(1);
    if (host.isEmpty()) return std::nullopt;

    Params params;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &[name, value] : items) params.insert(name, value);  // the last one wins

    QString name = url.fragment(QUrl::FullyDecoded);
    if (name.isEmpty()) name = host;

    JsonWriter out;
    out.beginObject().key("remarks").value(name).key("outbounds").beginArray();

    out.beginObject().key("tag").value(u"proxy").key("protocol").value(u"vless");
    out.key("settings").beginObject().key("vnext").beginArray().beginObject()
        .key("address").value(host)
        .key("port").value(url.port(443))
        .key("users").beginArray().beginObject()
        .key("id").value(userId(url))
        .key("encryption").value(param(params, "encryption", QStringLiteral("none")))
        .key("flow").value(param(params, "flow"))
        .endObject().endArray()
        .endObject().endArray().endObject();
    out.key("streamSettings");
    writeStreamSettings(out, params, host);
    out.endObject();

    out.beginObject().key("tag").value(u"direct").key("protocol").value(u"freedom").endObject();
    out.beginObject().key("tag").value(u"block").key("protocol").value(u"blackhole").endObject();
    out.endArray().endObject();
    return out.object();
}

} // namespace tessaro
