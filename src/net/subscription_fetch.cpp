/*
 * Fetches a subscription and turns its body into servers and subscription info. fetchSubscription
 * reads inline "links:" text directly; otherwise it downloads the URL with device headers and,
 * only after a network failure, tries the site mirror once with its own timeout. fetchFrom reads
 * the body under a size cap, sorts out transport errors, 403 and other non-2xx answers, and hands
 * the text and the reply's subscription headers to readBody. fetchConfigs keeps only the servers.
 */
#include "subscription_fetch.h"

#include "device_id.h"
#include "http.h"
#include "web_origin.h"

#include "core/subscription.h"
#include "platform/qsettings_store.h"

#include <QCoro/QCoroNetworkReply>

namespace tessaro {

namespace {

const QString kLinksPrefix = QStringLiteral("links:");

} // namespace

// A parse failure returns the parser's own error; on success the body's log lines are printed
// before its servers are moved into the result.
Expected<FetchedSub, SubError> readBody(const QString &text, SubInfo info) {
    auto body = readSubscription(text);
    if (!body) return unexpected(body.error());
    for (const QString &line : body->logLines())
        qInfo().noquote() << QStringLiteral("tessaro:") << line;
    return FetchedSub{std::move(body->servers), body->note(), std::move(info)};
}

QCoro::Task<Expected<FetchedSub, SubError>> fetchSubscription(QString source, SettingsStore &store) {
    // Inline text has no response headers, so the info is left at its default.
    if (source.startsWith(kLinksPrefix)) co_return readBody(source.mid(kLinksPrefix.size()));
    const QUrl url(source, QUrl::StrictMode);
    // An address that does not parse strictly is reported as an empty subscription.
    if (!url.isValid()) co_return unexpected(SubError::empty());

    auto first = co_await fetchFrom(url, kFetchTimeout, store);
    // A success, or an error that is not a network one (such as 403 or bad content), is returned
    // as it is; only a network failure tries the mirror.
    if (first || first.error().kind != SubError::Kind::network) co_return first;
    const auto mirror = siteMirror(source);
    // Without a mirror, the first network error is what the caller sees.
    if (!mirror) co_return first;
    co_return co_await fetchFrom(*mirror, kMirrorTimeout, store);
}

QCoro::Task<Expected<ServerList, SubError>> fetchConfigs(QString source) {
    // The store lives in the coroutine frame, so it outlasts the fetch that uses it.
    QSettingsStore store;
    co_return co_await fetchConfigs(std::move(source), store);
}

QCoro::Task<Expected<ServerList, SubError>> fetchConfigs(QString source, SettingsStore &store) {
    auto fetched = co_await fetchSubscription(std::move(source), store);
    if (!fetched) co_return unexpected(fetched.error());
    co_return std::move(fetched->servers);
}

QCoro::Task<Expected<FetchedSub, SubError>> fetchFrom(QUrl url, std::chrono::seconds timeout,
                                                      SettingsStore &store) {
    QNetworkRequest request = makeRequest(url, timeout);
    setDeviceHeaders(request, store);
    ReplyPtr reply(network().get(request));

    // The body is read as it comes, so a huge one is stopped at the cap instead of held whole.
    QByteArray body;
    bool tooLarge = false;
    QNetworkReply *r = reply.get();
    const auto take = [r, &body, &tooLarge] {
        // Reads at most one byte past the cap, so a body of kMaxBodyBytes + 1 bytes marks it too
        // large without buffering anything more.
        body += r->read(kMaxBodyBytes + 1 - body.size());
        // A declared Content-Length above the cap aborts the transfer before the body arrives.
        if (body.size() > kMaxBodyBytes ||
            r->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxBodyBytes) {
            tooLarge = true;
            r->abort();
        }
    };
    const auto reading = QObject::connect(r, &QNetworkReply::readyRead, r, take);
    co_await reply.get();
    QObject::disconnect(reading);

    // Checked before transport errors, because the abort itself leaves an error on the reply.
    if (tooLarge) co_return unexpected(SubError::tooLarge());
    if (isTransportError(*reply)) co_return unexpected(SubError::network(reply->errorString()));
    const int status = httpStatus(*reply);
    if (status == 403) co_return unexpected(SubError::blocked());
    if (status < 200 || status > 299) co_return unexpected(SubError::http(status));
    // Reads whatever is still buffered after the last readyRead, then checks the cap again.
    take();
    if (tooLarge) co_return unexpected(SubError::tooLarge());
    co_return readBody(QString::fromUtf8(body),
                       subInfoFromHeaders(reply->rawHeader("subscription-userinfo"),
                                          reply->rawHeader("profile-title"),
                                          reply->rawHeader("profile-update-interval")));
}

std::optional<QUrl> siteMirror(const QString &source) {
    const QUrl url(source, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    // A source that is already on the web origin has no mirror.
    if (url.host() == QUrl(webOrigin()).host()) return std::nullopt;
    const QStringList pieces = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() != 2 || pieces[0] != QLatin1String("sub")) return std::nullopt;
    return QUrl(webOrigin() + QStringLiteral("/s/") + pieces[1], QUrl::StrictMode);
}

} // namespace tessaro
