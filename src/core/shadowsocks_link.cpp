// ss:// share links: SIP002 and the older whole-base64 form.

#include "link_converters.h"
#include "percent_decoding.h"
#include "share_link.h"

namespace tessaro {

namespace {

using namespace links;

// The ciphers Xray speaks, under the names links use for them.
const QStringList &knownMethods() {
    // Built once on first use and returned by reference. A link's method is lower-cased before it
    // is looked up here, so every entry must stay lower case.
    static const QStringList methods{
        QStringLiteral("aes-128-gcm"),
        QStringLiteral("aes-256-gcm"),
        QStringLiteral("chacha20-poly1305"),
        QStringLiteral("chacha20-ietf-poly1305"),
        QStringLiteral("xchacha20-poly1305"),
        QStringLiteral("xchacha20-ietf-poly1305"),
        QStringLiteral("2022-blake3-aes-128-gcm"),
        QStringLiteral("2022-blake3-aes-256-gcm"),
        QStringLiteral("2022-blake3-chacha20-poly1305"),
        QStringLiteral("none"),
        QStringLiteral("plain"),
    };
    return methods;
}

// "method:password" from the user part: percent-encoded as it is (2022 keys), else base64.
std::optional<QString> credentials(const QString &userinfo) {
    // A 2022 key is percent-encoded as it is, so percent-decoded text that holds a ':' is taken as
    // it stands. Otherwise the decoded text, or the raw userinfo when percentDecoded gives
    // nothing, must be strict base64.
    const auto plain = percentDecoded(userinfo);
    if (plain && plain->contains(QLatin1Char(':'))) return plain;
    const auto decoded = strictBase64(plain.value_or(userinfo));
    if (!decoded) return std::nullopt;
    // The decoded bytes are not checked for a ':' here; the caller turns a result without one into
    // badLink.
    return QString::fromUtf8(*decoded);
}

} // namespace

LinkDocument shadowsocksToConfig(const QString &link) {
    // The caller is expected to have matched the five-character scheme. The fragment is split off
    // first because the name after '#' is never part of the base64 text.
    const QString rest = link.mid(5); // after "ss://"
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    const QString fragment = hash < 0 ? QString() : rest.mid(hash);
    QString body = hash < 0 ? rest : rest.left(hash);

    // Legacy: the whole "method:password@host:port" in base64.
    qsizetype query = body.indexOf(QLatin1Char('?'));
    // With no '?', query is -1, and left(-1) gives the whole body. A legacy link is decoded and
    // its query appended again, and query is found anew because the offsets have changed.
    if (!body.left(query).contains(QLatin1Char('@'))) {
        const auto decoded = strictBase64(body.left(query));
        if (!decoded) return unexpected(LinkFault::badBase64);
        body = QString::fromUtf8(*decoded) + (query < 0 ? QString() : body.mid(query));
        query = body.indexOf(QLatin1Char('?'));
    }
    // The last '@' before the query is taken, so a decoded legacy password may itself contain '@'.
    const qsizetype at = body.left(query).lastIndexOf(QLatin1Char('@'));
    if (at < 0) return unexpected(LinkFault::badLink);
    const auto login = credentials(body.left(at));
    if (!login) return unexpected(LinkFault::badBase64);
    // Only the first ':' splits, so the password may contain colons.
    const qsizetype colon = login->indexOf(QLatin1Char(':'));
    if (colon < 0) return unexpected(LinkFault::badLink);
    const QString method = login->left(colon).toLower();
    const QString password = login->mid(colon + 1);
    if (!knownMethods().contains(method)) return unexpected(LinkFault::unknownMethod);
    // Only the "none" and "plain" methods carry no key, so only they may have an empty password.
    if (password.isEmpty() && method != QLatin1String("none") && method != QLatin1String("plain"))
        return unexpected(LinkFault::emptyPassword);

    // The credentials are already taken out, so QUrl parses only the host, port, query and
    // fragment from this rebuilt link.
    const QUrl url(QStringLiteral("ss://") + body.mid(at + 1) + fragment, QUrl::TolerantMode);
    if (!url.isValid()) return unexpected(LinkFault::badLink);
    const QString host = bareHost(url);
    if (host.isEmpty()) return unexpected(LinkFault::noHost);
    const auto port = linkPort(url);
    if (!port) return unexpected(LinkFault::badPort);
    const Params params = queryParams(url);
    // SIP003 plugins are programs of their own, which Xray cannot run.
    if (!param(params, "plugin").isEmpty()) return unexpected(LinkFault::pluginUnsupported);

    JsonWriter out;
    beginDocument(out, linkName(url, host), "shadowsocks");
    out.key("settings")
        .beginObject()
        .key("servers")
        .beginArray()
        .beginObject()
        .field("address", host)
        .field("port", *port)
        .field("method", method)
        .field("password", password)
        .endObject()
        .endArray()
        .endObject();
    out.key("streamSettings");
    // Shadowsocks links carry no transport parameters here, so empty Params gives network "tcp"
    // and security "none".
    writeStreamSettings(out, {}, host);
    return endDocument(out);
}

} // namespace tessaro
