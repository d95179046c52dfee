#include "http.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace tessaro {

QNetworkAccessManager &network() {
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager;
        QThread *thread = QThread::currentThread();
        if (QCoreApplication::instance() && thread == QCoreApplication::instance()->thread())
            manager->setParent(QCoreApplication::instance());
        else
            QObject::connect(thread, &QThread::finished, manager, &QObject::deleteLater,
                             Qt::DirectConnection);
    }
    return *manager;
}

QNetworkRequest makeRequest(const QUrl &url, std::chrono::milliseconds timeout, bool fresh) {
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    if (fresh)
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

int httpStatus(const QNetworkReply &reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isTransportError(const QNetworkReply &reply) {
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError) return false;
    // Codes below the content range belong to the connection and the proxy; HTTP statuses map to the
    // content, protocol and server ranges. A status with a connection error means a cut-off body.
    return httpStatus(reply) == 0 || error < QNetworkReply::ContentAccessDenied ||
           error == QNetworkReply::ProtocolFailure;
}

} // namespace tessaro
