// socks:// and socks5:// share links.

#include "link_converters.h"
#include "share_link.h"

namespace tessaro {

LinkDocument socksToConfig(const QString &link) {
    using namespace links;
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid()) return unexpected(LinkFault::badLink);
    const QString host = bareHost(url);
    if (host.isEmpty()) return unexpected(LinkFault::noHost);
    const auto port = linkPort(url);
    if (!port) return unexpected(LinkFault::badPort);

    // "user:pass" as it is, or in base64 as the socks:// form writes it.
    QString user = url.userName(QUrl::FullyDecoded), pass = url.password(QUrl::FullyDecoded);
    // With no ':' in the userinfo, the user name is taken as base64 of "user:pass". A failed
    // decode gives an empty login, which has no colon, so both failures end as badBase64.
    if (!user.isEmpty() && !url.userInfo().contains(QLatin1Char(':'))) {
        const auto decoded = strictBase64(user);
        const QString login = decoded ? QString::fromUtf8(*decoded) : QString();
        const qsizetype colon = login.indexOf(QLatin1Char(':'));
        if (colon < 0) return unexpected(LinkFault::badBase64);
        user = login.left(colon);
        pass = login.mid(colon + 1);
    }

    JsonWriter out;
    beginDocument(out, linkName(url, host), "socks");
    out.key("settings")
        .beginObject()
        .key("servers")
        .beginArray()
        .beginObject()
        .field("address", host)
        .field("port", *port);
    // "users" is written only with a user name; the password may still be empty.
    if (!user.isEmpty())
        out.key("users")
            .beginArray()
            .beginObject()
            .field("user", user)
            .field("pass", pass)
            .endObject()
            .endArray();
    // Closes the server object, the servers array and "settings", in that order.
    out.endObject().endArray().endObject();
    out.key("streamSettings");
    writeStreamSettings(out, {}, host);
    return endDocument(out);
}

} // namespace tessaro
