#pragma once
// The formatting helpers the views call, as one QML singleton ("Fmt"): byte counts, clocks, time left,
// dates, Russian plural forms and the latency text with its colour.

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

namespace tessaro {

class Fmt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString bytesText(double bytes, bool perSec) const;
    // Elapsed time since `since` as "HH:MM:SS".
    Q_INVOKABLE QString clockText(const QDateTime &since) const;
    // Time left until `expiresMs` (milliseconds since 1970): "21 день", "1:30:00", "время вышло".
    Q_INVOKABLE QString leftText(double expiresMs) const;
    Q_INVOKABLE QString formatDate(double ms) const;
    // `one` for 1, 21, 101…; `few` for 2–4, 22–24…; `many` for the rest (5–20, 11–14, 0…).
    Q_INVOKABLE static QString plural(qint64 n, const QString &one, const QString &few, const QString &many);
    // A latency as shown in the server list: {"text", "colour"} with colour a palette name.
    // `ms` undefined or null means no answer (yet).
    Q_INVOKABLE static QVariantMap pingText(const QVariant &ms, bool done);
    Q_INVOKABLE double nowMs() const { return double(QDateTime::currentMSecsSinceEpoch()); }
};

} // namespace tessaro
