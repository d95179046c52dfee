#pragma once
// The shared HTTP session and the few questions every caller asks of a finished reply.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>
#include <memory>

namespace tessaro {

// One access manager per thread, created on first use and owned by that thread.
QNetworkAccessManager &network();

// A reply finishes inside its own signal, so it is deleted from the event loop afterwards.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

// A request with an inactivity timeout; `fresh` ignores any locally cached answer.
QNetworkRequest makeRequest(const QUrl &url, std::chrono::milliseconds timeout, bool fresh = false);

// The HTTP status of a finished reply, 0 when no HTTP answer arrived.
int httpStatus(const QNetworkReply &reply);
// The exchange failed below HTTP: refused, unresolved, timed out, TLS, cancelled, unreadable answer,
// or an answer whose body broke off (closed or stalled) after its status arrived.
bool isTransportError(const QNetworkReply &reply);

} // namespace tessaro
