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

QCoro::Task<Expected<ServerList, SubError>> fetchConfigs(QString source) {
    QSettingsStore store;
    co_return co_await fetchConfigs(std::move(source), store);
}

QCoro::Task<Expected<ServerList, SubError>> fetchConfigs(QString source, SettingsStore &store) {
    if (source.startsWith(kLinksPrefix)) co_return parseSubscription(source.mid(kLinksPrefix.size()));
    const QUrl url(source, QUrl::StrictMode);
    if (!url.isValid()) co_return unexpected(SubError::empty());

    auto first = co_await fetchFrom(url, kFetchTimeout, store);
    if (first || first.error().kind != SubError::Kind::network) co_return first;
    const auto mirror = siteMirror(source);
    if (!mirror) co_return first;
    co_return co_await fetchFrom(*mirror, kMirrorTimeout, store);
}

QCoro::Task<Expected<ServerList, SubError>> fetchFrom(QUrl url, std::chrono::seconds timeout,
                                                      SettingsStore &store) {
    QNetworkRequest request = makeRequest(url, timeout);
    setDeviceHeaders(request, store);
    ReplyPtr reply(network().get(request));
    co_await reply.get();

    if (isTransportError(*reply)) co_return unexpected(SubError::network(reply->errorString()));
    const int status = httpStatus(*reply);
    if (status == 403) co_return unexpected(SubError::blocked());
    if (status < 200 || status > 299) co_return unexpected(SubError::http(status));
    co_return parseSubscription(QString::fromUtf8(reply->readAll()));
}

std::optional<QUrl> siteMirror(const QString &source) {
    const QUrl url(source, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    if (url.host() == QUrl(webOrigin()).host()) return std::nullopt;
    const QStringList pieces = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() != 2 || pieces[0] != QLatin1String("sub")) return std::nullopt;
    return QUrl(webOrigin() + QStringLiteral("/s/") + pieces[1], QUrl::StrictMode);
}

} // namespace tessaro
