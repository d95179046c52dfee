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
            QObject::connect(thread, &QThread::finished, manager, &QObject::deleteLater, Qt::DirectConnection);
    }
    return *manager;
}

QNetworkRequest makeRequest(const QUrl &url, std::chrono::milliseconds timeout, bool fresh) {
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    if (fresh) request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

int httpStatus(const QNetworkReply &reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isTransportError(const QNetworkReply &reply) {
    return reply.error() != QNetworkReply::NoError && httpStatus(reply) == 0;
}

} // namespace tessaro
