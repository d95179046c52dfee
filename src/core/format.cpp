#include "format.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <cmath>

namespace tessaro {

namespace {

constexpr qint64 kDayMs = 86'400'000;

QString daysWord(qint64 days) {
    return plural(days, "день", "дня", "дней");
}

QString hoursMinutesSeconds(qint64 totalSeconds, int hourWidth) {
    return QStringLiteral("%1:%2:%3")
        .arg(totalSeconds / 3600, hourWidth, 10, QLatin1Char('0'))
        .arg(totalSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString plural(qint64 n, const char *one, const char *few, const char *many) {
    const qint64 lastTwo = n % 100;
    const qint64 last = n % 10;
    if (last == 1 && lastTwo != 11) return QString::fromUtf8(one);
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return QString::fromUtf8(few);
    return QString::fromUtf8(many);
}

QString leftText(qint64 expiresMs, qint64 nowMs) {
    // Computed in floating point so extreme inputs cannot overflow.
    const double remaining = double(expiresMs) - double(nowMs);
    if (remaining <= 0) return QStringLiteral("время вышло");
    const qint64 days = qint64(remaining / kDayMs);
    if (days > 0) return QString::number(days) + QLatin1Char(' ') + daysWord(days);
    return hoursMinutesSeconds(qint64(remaining) / 1000, 1);
}

QString formatDate(qint64 ms) {
    const QDateTime date = QDateTime::fromSecsSinceEpoch(ms / 1000);
    if (!date.isValid()) return {};
    // "MMMM" gives the genitive month name in Russian ("1 января"); the year is written in full.
    return QLocale(QLocale::Russian, QLocale::Russia).toString(date, QStringLiteral("d MMMM ")) +
           QString::number(date.date().year());
}

QString clockText(const QDateTime &since, const QDateTime &now) {
    return hoursMinutesSeconds(std::max<qint64>(0, since.secsTo(now)), 2);
}

QString bytesText(double bytes, bool perSec) {
    static const char *const units[] = {"Б", "КБ", "МБ", "ГБ"};
    double value = bytes;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    const QString number = unit > 0 && value < 100 ? QString::asprintf("%.1f", value)
                                                   : QString::number(std::round(value), 'f', 0);
    QString text = number + QLatin1Char(' ') + QString::fromUtf8(units[unit]);
    if (perSec) text += QStringLiteral("/с");
    return text;
}

QString leftCharacters(const QString &text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int n = 0; n < count && end < text.size(); ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        end = next;
    }
    return text.left(end);
}

} // namespace tessaro
