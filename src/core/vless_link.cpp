// One vless:// share link to an Xray client document.

#include "percent_decoding.h"
#include "share_link.h"
#include "subscription.h"

namespace tessaro {

namespace {

// The user id is sometimes percent-encoded twice by the panels that make the links.
QString userId(const QUrl &url) {
    // userName(FullyEncoded) keeps the escapes, so decoding is done here twice: "%2541" becomes
    // "%41" and then "A", while a once-encoded "%41" becomes "A" and stays so; a failed decode
    // keeps the previous text.
    const QString raw = url.userName(QUrl::FullyEncoded);
    const QString once = percentDecoded(raw).value_or(raw);
    return percentDecoded(once).value_or(once);
}

} // namespace

std::optional<QJsonObject> vlessToConfig(const QString &link) {
    using namespace links;
    const QUrl url(QStringLiteral("http") + link.mid(5), QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    const QString host = bareHost(url);
    if (host.isEmpty()) return std::nullopt;

    const Params params = queryParams(url);

    JsonWriter out;
    beginDocument(out, linkName(url, host), "vless");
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
    return endDocument(out);
}

} // namespace tessaro
