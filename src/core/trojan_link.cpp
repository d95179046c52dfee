// trojan:// share links.

#include "link_converters.h"
#include "percent_decoding.h"
#include "share_link.h"

namespace tessaro {

LinkDocument trojanToConfig(const QString &link) {
    using namespace links;
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid()) return unexpected(LinkFault::badLink);
    const QString host = bareHost(url);
    if (host.isEmpty()) return unexpected(LinkFault::noHost);
    // Trojan runs over TLS on 443 unless the link says otherwise.
    const auto port = linkPort(url, 443);
    if (!port) return unexpected(LinkFault::badPort);
    // The whole user part: a ":" in the password is the password's.
    const QString raw = url.userInfo(QUrl::FullyEncoded);
    const QString password = percentDecoded(raw).value_or(raw);
    if (password.isEmpty()) return unexpected(LinkFault::emptyPassword);

    Params params = queryParams(url);
    if (param(params, "security").isEmpty())
        params.append({QStringLiteral("security"), QStringLiteral("tls")});
    // Older links name the TLS server "peer".
    if (const QString peer = param(params, "peer"); !peer.isEmpty() && param(params, "sni").isEmpty())
        params.append({QStringLiteral("sni"), peer});

    JsonWriter out;
    beginDocument(out, linkName(url, host), "trojan");
    out.key("settings")
        .beginObject()
        .key("servers")
        .beginArray()
        .beginObject()
        .field("address", host)
        .field("port", *port)
        .field("password", password)
        .endObject()
        .endArray()
        .endObject();
    out.key("streamSettings");
    writeStreamSettings(out, params, host);
    return endDocument(out);
}

} // namespace tessaro
