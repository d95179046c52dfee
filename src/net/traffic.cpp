#include "traffic.h"

#include "http.h"

#include "core/core_ports.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>

namespace tessaro {

QCoro::Task<std::optional<TrafficTotals>> trafficTotals() {
    const QUrl url(QStringLiteral("http://%1:%2/connections").arg(QLatin1String(kCoreLoopback)).arg(kSingboxControlPort));
    ReplyPtr reply(network().get(makeRequest(url, kTrafficTimeout, true)));
    co_await reply.get();
    if (isTransportError(*reply)) co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    if (!doc.isObject()) co_return std::nullopt;
    const QJsonObject o = doc.object();
    co_return TrafficTotals{o.value(QLatin1String("downloadTotal")).toDouble(0),
                            o.value(QLatin1String("uploadTotal")).toDouble(0)};
}

} // namespace tessaro
