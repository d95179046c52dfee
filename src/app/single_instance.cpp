#include "single_instance.h"

#include "model/app_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace tessaro {

namespace {

constexpr int kConnectMs = 500;
constexpr int kWriteMs = 2000;
constexpr int kReadMs = 5000;
// Arguments are a few links; anything larger is not a start of ours.
constexpr qint64 kMaxMessage = 64 * 1024;

// Whether the other end of a connected local socket is this user, as the kernel recorded it.
bool peerIsThisUser(const QLocalSocket &socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
           len == sizeof cred && cred.uid == ::getuid();
}

} // namespace

bool forwardToRunning(const QStringList &arguments) {
    QLocalSocket socket;
    socket.connectToServer(appSocketName());
    if (!socket.waitForConnected(kConnectMs)) return false;
    // Arguments carry links and sign-in codes: they go to no one else's socket.
    if (!peerIsThisUser(socket)) return false;
    socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
    socket.waitForBytesWritten(kWriteMs);
    // The running instance closes once it has the message.
    socket.waitForDisconnected(kWriteMs);
    return true;
}

bool InstanceServer::listen() {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(appSocketName())) {
        // Nobody answered on it (checked by the caller), so it is a leftover of a crashed run.
        QLocalServer::removeServer(appSocketName());
        if (!server_.listen(appSocketName())) return false;
    }
    QObject::connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsThisUser(*socket)) {
                socket->abort();
                continue;
            }
            QTimer::singleShot(kReadMs, socket, [socket] { socket->abort(); });
            QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() > kMaxMessage) {
                    socket->abort();
                    return;
                }
                if (!socket->canReadLine()) return;
                const QJsonDocument doc = QJsonDocument::fromJson(socket->readLine(kMaxMessage));
                socket->disconnectFromServer();
                if (!doc.isArray()) return;
                QStringList arguments;
                for (const auto &value : doc.array())
                    if (value.isString()) arguments << value.toString();
                emit received(arguments);
            });
        }
    });
    return true;
}

} // namespace tessaro
