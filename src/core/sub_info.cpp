/*
 * Parses the subscription headers into a SubInfo, stores it as JSON and back, and formats the
 * one-line quota text. subInfoFromHeaders leaves out any value it cannot read and never rejects
 * the whole header. toJson writes only the fields that are present, as doubles, and fromJson reads
 * them back. quotaLine adds upload and download together, counting missing values as zero, and
 * scales the sum by the unit chosen for the total.
 */
#include "sub_info.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace {

// Larger values are not traffic or dates anyone sends; they would overflow the sums below.
constexpr qint64 kMaxValue = qint64(1) << 53;

// Trims, then parses a decimal integer. Text that is not a number, a negative value or one above
// 2^53 gives nullopt, which keeps every value exact as a JSON double.
std::optional<qint64> count(QByteArrayView text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > kMaxValue) return std::nullopt;
    return value;
}

std::optional<qint64> jsonCount(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    // Only JSON numbers are accepted; strings, booleans and missing keys give nullopt.
    if (!value.isDouble()) return std::nullopt;
    return value.toInteger();
}

QString oneDecimal(double value) {
    // 12.34 gives "12,3", and 5.0 gives "5": the trailing ".0" is dropped and a decimal comma is
    // used.
    QString text = QString::number(std::round(value * 10) / 10, 'f', 1);
    if (text.endsWith(QLatin1String(".0"))) text.chop(2);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QJsonObject SubInfo::toJson() const {
    QJsonObject o;
    const auto put = [&](const char *key, const auto &value) {
        // Absent values are left out entirely rather than written as zero.
        if (value) o.insert(QLatin1String(key), double(*value));
    };
    put("upload", upload);
    put("download", download);
    put("total", total);
    put("expire", expireSecs);
    put("updateHours", updateHours);
    if (!title.isEmpty()) o.insert(QLatin1String("title"), title);
    return o;
}

SubInfo SubInfo::fromJson(const QJsonObject &o) {
    SubInfo info{jsonCount(o, "upload"),
                 jsonCount(o, "download"),
                 jsonCount(o, "total"),
                 jsonCount(o, "expire"),
                 o.value(QLatin1String("title")).toString(),
                 std::nullopt};
    // The hour range checked in subInfoFromHeaders is not checked again here.
    if (const auto hours = jsonCount(o, "updateHours")) info.updateHours = int(*hours);
    return info;
}

SubInfo subInfoFromHeaders(const QByteArray &userinfo, const QByteArray &title, const QByteArray &interval) {
    SubInfo info;
    // "upload=1; download=2; total=3" is split on ';'. Pieces without '=' and unknown keys are
    // skipped, and a bad value clears its field. When a key repeats, the later one wins.
    for (const QByteArray &pair : userinfo.split(';')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = pair.left(eq).trimmed();
        const auto value = count(pair.mid(eq + 1));
        if (key == "upload")
            info.upload = value;
        else if (key == "download")
            info.download = value;
        else if (key == "total")
            info.total = value;
        else if (key == "expire")
            info.expireSecs = value;
    }

    const QByteArray trimmed = title.trimmed();
    // A "base64:" title must decode strictly; on failure the title stays empty.
    if (trimmed.startsWith("base64:")) {
        const auto decoded =
            QByteArray::fromBase64Encoding(trimmed.mid(7).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) info.title = QString::fromUtf8(*decoded).trimmed();
    } else {
        info.title = QString::fromUtf8(trimmed);
    }
    // A title is one line; control characters would only break the layout.
    if (std::any_of(info.title.cbegin(), info.title.cend(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        info.title.clear();

    // Only intervals from 1 hour to one year are kept; anything else leaves updateHours absent.
    if (const auto hours = count(interval); hours && *hours >= 1 && *hours <= 24 * 365)
        info.updateHours = int(*hours);
    return info;
}

QString quotaLine(const SubInfo &info, qint64 nowMs) {
    QStringList parts;
    const qint64 used = info.upload.value_or(0) + info.download.value_or(0);
    if (info.total && *info.total > 0) {
        static const char *const units[] = {"Б", "КБ", "МБ", "ГБ", "ТБ"};
        double scale = 1;
        int unit = 0;
        // The unit is chosen from the total and applied to the used amount too. A total of
        // 107374182400 is divided three times, giving "100" with ГБ, and a used amount of
        // 13207024435 gives "12,3". ТБ is the largest unit.
        while (double(*info.total) / scale >= 1024 && unit < 4) {
            scale *= 1024;
            ++unit;
        }
        parts << QStringLiteral("%1 из %2 %3")
                     .arg(oneDecimal(double(used) / scale), oneDecimal(double(*info.total) / scale),
                          QString::fromUtf8(units[unit]));
    } else if (info.total || info.upload || info.download) {
        parts << QStringLiteral("%1 ГБ, без лимита").arg(oneDecimal(double(used) / (1024.0 * 1024 * 1024)));
    }
    if (info.expireSecs && *info.expireSecs > 0) {
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        const QDate date = QDateTime::fromSecsSinceEpoch(*info.expireSecs).date();
        // Both dates are taken in local time, and the year is shown only when the years differ.
        const bool thisYear = date.year() == QDateTime::fromMSecsSinceEpoch(nowMs).date().year();
        parts << QStringLiteral("до ") + russian.toString(date, thisYear ? QStringLiteral("d MMMM")
                                                                         : QStringLiteral("d MMMM yyyy"));
    }
    // Gives "" when neither traffic nor expiry produced a part.
    return parts.join(QStringLiteral(" · "));
}

} // namespace tessaro
