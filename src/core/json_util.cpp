#include "json_util.h"

#include <QJsonDocument>

namespace tessaro {

// QJsonDocument writes UTF-8 directly and leaves "/" unescaped, which the core programs' documents
// rely on for readable path patterns.
QByteArray jsonBytes(const QJsonObject &value) {
    return QJsonDocument(value).toJson(QJsonDocument::Compact);
}

QByteArray jsonBytes(const QJsonArray &value) {
    return QJsonDocument(value).toJson(QJsonDocument::Compact);
}

QString jsonString(const QJsonObject &value) {
    return QString::fromUtf8(jsonBytes(value));
}

QString jsonString(const QJsonArray &value) {
    return QString::fromUtf8(jsonBytes(value));
}

QJsonObject deepCopy(const QJsonObject &object) {
    QJsonParseError error;
    const QJsonDocument copy = QJsonDocument::fromJson(jsonBytes(object), &error);
    if (error.error != QJsonParseError::NoError || !copy.isObject()) return object;
    return copy.object();
}

} // namespace tessaro
