/*
 * Thin QML-facing wrappers over the core formatters, plus two self-contained rules: Russian plural
 * selection and the latency label with its palette colour.
 */
#include "fmt.h"

#include "core/format.h"

namespace tessaro {

QString Fmt::bytesText(double bytes, bool perSec) const {
    return tessaro::bytesText(bytes, perSec);
}

QString Fmt::clockText(const QDateTime &since) const {
    return tessaro::clockText(since);
}

QString Fmt::leftText(double expiresMs) const {
    return tessaro::leftText(qint64(expiresMs));
}

QString Fmt::formatDate(double ms) const {
    return tessaro::formatDate(qint64(ms));
}

QString Fmt::plural(qint64 n, const QString &one, const QString &few, const QString &many) {
    // Worked: 21 gives units 1 and tens 21, so `one`; 12 gives units 2 but tens 12, so `many`; 111
    // gives tens 11, so `many`. A negative n has negative remainders and always gets `many`.
    const qint64 tens = n % 100, units = n % 10;
    if (units == 1 && tens != 11) return one;
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) return few;
    return many;
}

QVariantMap Fmt::pingText(const QVariant &ms, bool done) {
    bool numeric = false;
    // A value toInt cannot read, such as a non-numeric string, counts as no answer. The thresholds
    // are: up to 89 ms green, 90–199 orange, 200 and up red.
    const int value = ms.isValid() && !ms.isNull() ? ms.toInt(&numeric) : 0;
    if (!numeric) {
        if (done) return {{"text", QStringLiteral("нет ответа")}, {"colour", QStringLiteral("red")}};
        return {{"text", QStringLiteral("…")}, {"colour", QStringLiteral("faint")}};
    }
    const QString colour = value < 90    ? QStringLiteral("green")
                           : value < 200 ? QStringLiteral("orange")
                                         : QStringLiteral("red");
    return {{"text", QString::number(value) + QStringLiteral(" мс")}, {"colour", colour}};
}

} // namespace tessaro
