// One vless:// share link to an Xray client document.

#include "percent_decoding.h"
#include "subscription.h"

#include <QHash>
#include <QJsonArray>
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

// Absent or empty parameters fall back for these two.
QString nonEmptyParam(const Params &params, const char *name, const QString &fallback)
{
    const QString value = param(params, name);
    return value.isEmpty() ? fallback : value;
}

QJsonObject streamSettings(const Params &params, const QString &host)
{
    const QString network = nonEmptyParam(params, "type", QStringLiteral("tcp"));
    const QString security = nonEmptyParam(params, "security", QStringLiteral("none"));
    const QString fingerprint = param(params, "fp", QStringLiteral("chrome"));

    QJsonObject stream{{"network", network}, {"security", security}};
    if (security == QLatin1String("reality")) {
        stream.insert("realitySettings", QJsonObject{
                                             {"serverName", param(params, "sni")},
                                             {"fingerprint", fingerprint},
                                             {"publicKey", param(params, "pbk")},
                                             {"shortId", param(params, "sid")},
                                             {"spiderX", param(params, "spx")},
                                         });
    } else if (security == QLatin1String("tls")) {
        QJsonObject tls{{"serverName", param(params, "sni", host)}, {"fingerprint", fingerprint}};
        const QString alpn = param(params, "alpn");
        if (!alpn.isEmpty()) tls.insert("alpn", QJsonArray::fromStringList(alpn.split(QLatin1Char(','))));
        stream.insert("tlsSettings", tls);
    }

    const QString path = param(params, "path", QStringLiteral("/"));
    const QString hostHeader = param(params, "host");
    if (network == QLatin1String("ws")) {
        stream.insert("wsSettings", QJsonObject{{"path", path}, {"host", hostHeader}});
    } else if (network == QLatin1String("grpc")) {
        stream.insert("grpcSettings", QJsonObject{{"serviceName", param(params, "serviceName")}});
    } else if (network == QLatin1String("xhttp")) {
        stream.insert("xhttpSettings", QJsonObject{
                                           {"path", path},
                                           {"host", hostHeader},
                                           {"mode", param(params, "mode", QStringLiteral("auto"))},
                                       });
    }
    return stream;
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

    const QJsonObject user{
        {"id", userId(url)},
        {"encryption", param(params, "encryption", QStringLiteral("none"))},
        {"flow", param(params, "flow")},
    };
    const QJsonObject server{{"address", host}, {"port", url.port(443)}, {"users", QJsonArray{user}}};
    const QJsonObject proxy{
        {"tag", "proxy"},
        {"protocol", "vless"},
        {"settings", QJsonObject{{"vnext", QJsonArray{server}}}},
        {"streamSettings", streamSettings(params, host)},
    };
    return QJsonObject{
        {"remarks", name},
        {"outbounds", QJsonArray{proxy, QJsonObject{{"tag", "direct"}, {"protocol", "freedom"}},
                                 QJsonObject{{"tag", "block"}, {"protocol", "blackhole"}}}},
    };
}

} // namespace tessaro
