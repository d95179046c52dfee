// vmess:// share links: the common base64 JSON form and the URL form.

#include "link_converters.h"
#include "share_link.h"

#include <QJsonDocument>

namespace tessaro {

namespace {

using namespace links;

// Numbers arrive as strings or as numbers.
QString text(const QJsonObject &object, const char *key) {
    // A number such as 443 becomes "443"; a missing key or any other type gives an empty string.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isDouble()) return QString::number(value.toInteger());
    return value.toString();
}

LinkDocument document(const QString &name, const QString &host, int port, const QString &id,
                      const QString &security, const Params &stream) {
    JsonWriter out;
    beginDocument(out, name, "vmess");
    out.key("settings")
        .beginObject()
        .key("vnext")
        .beginArray()
        .beginObject()
        .field("address", host)
        .field("port", port)
        .key("users")
        .beginArray()
        .beginObject()
        .field("id", id)
        .field("security", security)
        .endObject()
        .endArray()
        .endObject()
        .endArray()
        .endObject();
    out.key("streamSettings");
    writeStreamSettings(out, stream, host);
    return endDocument(out);
}

LinkDocument fromJson(QStringView payload, const QString &fragment) {
    // Decoding uses strictBase64, which returns nothing for text it rejects, and that becomes
    // badBase64.
    const auto bytes = strictBase64(payload.trimmed());
    if (!bytes) return unexpected(LinkFault::badBase64);
    const QJsonDocument parsed = QJsonDocument::fromJson(*bytes);
    if (!parsed.isObject()) return unexpected(LinkFault::badLink);
    const QJsonObject o = parsed.object();

    QString host = text(o, "add").trimmed();
    // An address written as "[::1]" loses its brackets and becomes "::1".
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty()) return unexpected(LinkFault::noHost);
    bool ok = false;
    // The port may be the string "443" or the number 443; anything outside 1 to 65535, or not an
    // integer, is badPort.
    const int port = text(o, "port").trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535) return unexpected(LinkFault::badPort);
    const QString id = text(o, "id").trimmed();
    if (id.isEmpty()) return unexpected(LinkFault::emptyId);

    // The JSON keys under the names the stream builder reads; gRPC keeps its service name in "path".
    const QString network = text(o, "net");
    // type and security are always passed, even when empty, while the optional keys are added only
    // when present.
    Params stream{{QStringLiteral("type"), network}, {QStringLiteral("security"), text(o, "tls")}};
    for (const char *key : {"sni", "fp", "alpn", "path", "host"})
        if (const QString value = text(o, key); !value.isEmpty())
            stream.append({QString::fromLatin1(key), value});
    if (network == QLatin1String("grpc")) stream.append({QStringLiteral("serviceName"), text(o, "path")});

    QString name = text(o, "ps");
    // The name falls back from "ps" to the link's fragment and then to the host.
    if (name.isEmpty()) name = fragment.isEmpty() ? host : fragment;
    const QString security = text(o, "scy");
    return document(name, host, port, id, security.isEmpty() ? QStringLiteral("auto") : security, stream);
}

LinkDocument fromUrl(const QString &link) {
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid()) return unexpected(LinkFault::badLink);
    const QString host = bareHost(url);
    if (host.isEmpty()) return unexpected(LinkFault::noHost);
    const auto port = linkPort(url);
    if (!port) return unexpected(LinkFault::badPort);
    // The URL form carries the id in the user name, fully decoded; a missing or empty encryption
    // parameter defaults to "auto".
    const QString id = url.userName(QUrl::FullyDecoded);
    if (id.isEmpty()) return unexpected(LinkFault::emptyId);
    const Params params = queryParams(url);
    return document(linkName(url, host), host, *port, id,
                    nonEmptyParam(params, "encryption", QStringLiteral("auto")), params);
}

} // namespace

LinkDocument vmessToConfig(const QString &link) {
    const QStringView rest = QStringView(link).mid(8); // after "vmess://"
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    const QStringView body = hash < 0 ? rest : rest.left(hash);
    // Base64 never holds "@": a link with one is the URL form.
    if (body.contains(QLatin1Char('@'))) return fromUrl(link);
    // The fragment is percent-decoded as UTF-8 and used as the name only when the JSON has no
    // "ps".
    const QString fragment = hash < 0 ? QString() : QUrl::fromPercentEncoding(rest.mid(hash + 1).toUtf8());
    return fromJson(body, fragment);
}

} // namespace tessaro
