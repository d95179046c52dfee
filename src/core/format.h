#pragma once
// Russian texts for time left, dates, elapsed time and byte counts, and cutting text for display.

#include <QDateTime>
#include <QString>

namespace tessaro {

// `now` defaults to the current time; tests pass a fixed one.
QString leftText(qint64 expiresMs, qint64 nowMs = QDateTime::currentMSecsSinceEpoch());
QString formatDate(qint64 ms);
QString clockText(const QDateTime &since, const QDateTime &now = QDateTime::currentDateTime());
QString bytesText(double bytes, bool perSec);
// The Russian form of a counted word: plural(5, "сервер", "сервера", "серверов") is "серверов".
QString plural(qint64 n, const char *one, const char *few, const char *many);
// The first `count` characters of `text` as a reader counts them (grapheme clusters): an emoji, a flag
// or a letter with its accents is never cut in two.
QString leftCharacters(const QString &text, int count);

} // namespace tessaro
