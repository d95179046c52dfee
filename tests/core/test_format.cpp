/*
 * Checks the text formatters against fixed inputs: time left shown as Russian-pluralised days or a
 * clock, elapsed time, byte sizes with units, Russian dates, and truncation by visible characters.
 * Time-based calls take an explicit "now" (kNow), so the results do not depend on the real clock.
 */
#include "core/format.h"

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

// Reference instant in milliseconds since the epoch; every time case is an offset from it.
constexpr qint64 kNow = 1'700'000'000'000;
constexpr qint64 kDay = 86'400'000;

// The plural follows the last digits: 1 but not 11 gives "день", 2–4 but not 12–14 gives "дня",
// and anything else gives "дней" (so 101 → день, 114 → дней). 24 days + 5 ms still reads "24 дня",
// so partial days are dropped. Under one day the text switches to H:MM:SS, and zero or a negative
// remainder reads "время вышло".
TEST(LeftText, DaysWithRussianPluralsOrClockUnderADay) {
    const struct {
        qint64 remainingMs;
        const char *text;
    } cases[] = {
        {21 * kDay, "21 день"},   {22 * kDay, "22 дня"},    {11 * kDay, "11 дней"},
        {112 * kDay, "112 дней"}, {1 * kDay, "1 день"},     {5 * kDay, "5 дней"},
        {101 * kDay, "101 день"}, {114 * kDay, "114 дней"}, {24 * kDay + 5, "24 дня"},
        {90 * 60'000, "1:30:00"}, {kDay - 1, "23:59:59"},   {59'999, "0:00:59"},
        {0, "время вышло"},       {-kDay, "время вышло"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(leftText(kNow + c.remainingMs, kNow), QString::fromUtf8(c.text)) << c.remainingMs;
}

// The span from qint64 min to max is 2^64 − 1 ms. Divided by 86 400 000 ms per day, that is
// 213503982334 whole days, which ends in 4 and so takes "дня". The difference must be computed
// without overflowing qint64.
TEST(LeftText, ExtremeTimesDoNotOverflow) {
    EXPECT_EQ(leftText(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()),
              QStringLiteral("время вышло"));
    EXPECT_EQ(leftText(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()),
              QStringLiteral("213503982334 дня"));
}

// Hours are at least two digits and grow past 99 without wrapping; a start time in the future
// clamps to 00:00:00.
TEST(ClockText, ElapsedHoursMinutesSeconds) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNow);
    EXPECT_EQ(clockText(now.addSecs(-3661), now), "01:01:01");
    EXPECT_EQ(clockText(now.addSecs(-(100 * 3600 + 5)), now), "100:00:05");
    EXPECT_EQ(clockText(now.addSecs(30), now), "00:00:00");
    EXPECT_EQ(clockText(now, now), "00:00:00");
}

// Units step by 1024 up to ГБ, which is the largest (5 TiB → "5120 ГБ"). Values under 100 in their
// unit keep one decimal, while values of 100 and above and plain bytes are rounded to whole
// numbers (12.5 → 13). perSec appends "/с".
TEST(BytesText, UnitsDecimalsAndRate) {
    const struct {
        double bytes;
        bool perSec;
        const char *text;
    } cases[] = {
        {0, false, "0 Б"},
        {512, false, "512 Б"},
        {1023, false, "1023 Б"},
        {1536, false, "1.5 КБ"},
        {150 * 1024.0, true, "150 КБ/с"},
        {99.94 * 1024, false, "99.9 КБ"},
        {100.5 * 1024, false, "101 КБ"}, // halves round away from zero
        {3.25 * 1024 * 1024, true, "3.3 МБ/с"},
        {5 * 1024.0 * 1024 * 1024 * 1024, false, "5120 ГБ"},
        {12.5, false, "13 Б"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bytesText(c.bytes, c.perSec), QString::fromUtf8(c.text)) << c.bytes;
}

// Only non-empty text is required for NaN and infinity; the exact wording is left open.
TEST(BytesText, NonFiniteValuesGiveText) {
    EXPECT_FALSE(bytesText(std::numeric_limits<double>::quiet_NaN(), false).isEmpty());
    EXPECT_FALSE(bytesText(std::numeric_limits<double>::infinity(), true).isEmpty());
}

// The month is written in the genitive with the full year.
TEST(FormatDate, RussianDayGenitiveMonthAndFullYear) {
    // Noon UTC keeps the calendar day in every usual time zone.
    EXPECT_EQ(formatDate(QDateTime(QDate(2025, 3, 8), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()),
              QString::fromUtf8("8 марта 2025"));
    EXPECT_EQ(formatDate(QDateTime(QDate(2024, 12, 31), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()),
              QString::fromUtf8("31 декабря 2024"));
}

// leftCharacters keeps the first count grapheme clusters rather than UTF-16 units. An emoji (a
// surrogate pair), a flag (two regional indicators) and "e" plus a combining accent each count as
// one. A count of 0 gives an empty string.
TEST(LeftCharacters, CountsWhatAReaderSeesAsOne) {
    const QString a139(139, u'a');
    const struct {
        QString text;
        int count;
        QString left;
    } cases[] = {
        {QStringLiteral("short"), 140, QStringLiteral("short")},
        {QString(200, u'z'), 140, QString(140, u'z')},
        {a139 + QStringLiteral("😀b"), 140, a139 + QStringLiteral("😀")},             // two UTF-16 units
        {a139 + QStringLiteral("🇩🇪b"), 140, a139 + QStringLiteral("🇩🇪")},           // a flag: four
        {a139 + QStringLiteral("e\u0301b"), 140, a139 + QStringLiteral("e\u0301")}, // a letter and its accent
        {QString(), 140, QString()},
        {QStringLiteral("abc"), 0, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(leftCharacters(c.text, c.count), c.left) << c.text.toStdString();
}

} // namespace
