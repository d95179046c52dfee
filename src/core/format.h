#pragma once
// Russian texts for time left, dates, elapsed time and byte counts.

#include <QDateTime>
#include <QString>

namespace tessaro {

// `now` defaults to the current time; tests pass a fixed one.
QString leftText(qint64 expiresMs, qint64 nowMs = QDateTime::currentMSecsSinceEpoch());
QString formatDate(qint64 ms);
QString clockText(const QDateTime &since, const QDateTime &now = QDateTime::currentDateTime());
QString bytesText(double bytes, bool perSec);

} // namespace tessaro
