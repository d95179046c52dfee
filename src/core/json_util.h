#pragma once
// JSON helpers shared by the document builders and the service client.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace tessaro {

// Compact JSON text, "/" unescaped.
QString jsonString(const QJsonObject &value);
QString jsonString(const QJsonArray &value);
QByteArray jsonBytes(const QJsonObject &value);
QByteArray jsonBytes(const QJsonArray &value);

// An independent copy of the object tree (the input itself when the round trip fails).
QJsonObject deepCopy(const QJsonObject &object);

} // namespace tessaro
