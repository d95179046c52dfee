#pragma once
// One selectable server: an Xray client document plus the names derived from it.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace tessaro {

struct Endpoint {
    QString host;
    int port = 0;
    bool operator==(const Endpoint &) const = default;
};

class ServerConfig {
public:
    // `index` is the 0-based position of the document in its batch (names "Сервер N").
    ServerConfig(QJsonObject json, int index);

    const QUuid id;
    const QJsonObject json;
    const QString name;
    const std::optional<QString> country; // two lower-case letters
    const QString proto;                  // "VLESS · gRPC · Reality"

    // The (host, port) pairs of the proxy servers the document points at, first occurrence first.
    QList<Endpoint> endpoints() const;
};

// Entries are immutable and shared by the server list, the ping map and the connection code.
using ServerPtr = std::shared_ptr<const ServerConfig>;
using ServerList = QList<ServerPtr>;

} // namespace tessaro
