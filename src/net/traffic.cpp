/*
 * Reads sing-box's cumulative download and upload byte totals once from its control interface,
 * giving nothing on a transport error or a reply that is not a JSON object.
 */
#include "traffic.h"

#include "http.h"

#include "core/core_ports.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>

namespace tessaro {

QCoro::Task<std::optional<TrafficTotals>> trafficTotals(QString secret) {
    const QUrl url(QStringLiteral("http://%1:%2/connections").arg(QLatin1String(kCoreLoopback)).arg(kSingboxControlPort));
    QNetworkRequest request = makeRequest(url, kTrafficTimeout, true);
    if (!secret.isEmpty()) request.setRawHeader("Authorization", "Bearer " + secret.toUtf8());
    ReplyPtr reply(network().get(request));
    co_await reply.get();
    if (isTransportError(*reply)) co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    if (!doc.isObject()) co_return std::nullopt;
    const QJsonObject o = doc.object();
    // A missing or non-numeric field reads as 0 instead of failing the whole reading.
    co_return TrafficTotals{o.value(QLatin1String("downloadTotal")).toDouble(0),
                            o.value(QLatin1String("uploadTotal")).toDouble(0)};
}

} // namespace tessaro
