/*
 * Tests the subscription info record. subInfoFromHeaders reads upload, download, total and expire
 * from a userinfo header, and also takes a title and an update interval. quotaLine renders a
 * record as a short quota line measured against a given moment, and toJson and fromJson must
 * round-trip the record. Bad values are dropped one field at a time: garbage, a negative number, a
 * number above 2^53, a title with a line break or an interval of 0 leaves that field unset while
 * valid neighbours are kept.
 */
#include "core/sub_info.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

// One gibibyte in bytes. The quota line measures sizes in these binary units.
constexpr qint64 kGiB = qint64(1) << 30;

TEST(SubInfo, HeaderValues) {
    const struct {
        const char *label;
        QByteArray userinfo, title, interval;
        SubInfo expected;
    } cases[] = {
        {"well-formed", "upload=455727941; download=6174315083; total=1073741824000; expire=1767139200",
         "Provider", "24", SubInfo{455727941, 6174315083, 1073741824000, 1767139200, "Provider", 24}},
        {"no spaces, other order, unknown keys", "expire=5;total=0;download=7;upload=1;x=9", "", "",
         SubInfo{1, 7, 0, 5, {}, std::nullopt}},
        {"missing fields", "download=3", "", "",
         SubInfo{std::nullopt, 3, std::nullopt, std::nullopt, {}, std::nullopt}},
        {"base64 title", "", "base64:8J+agCBGYXN0", "",
         SubInfo{{}, {}, {}, {}, QString::fromUtf8("🚀 Fast"), {}}},
        {"garbage", "upload=-1; download=abc; total=1e9; expire=; ;==;", "base64:***", "soon", SubInfo{}},
        {"huge numbers", "upload=99999999999999999999; total=9007199254740993", "", "0", SubInfo{}},
        {"a title with a line break", "", "a\r\nb", "", SubInfo{}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(subInfoFromHeaders(c.userinfo, c.title, c.interval), c.expected) << c.label;
}

TEST(SubInfo, QuotaLine) {
    // now is in milliseconds, while the expiry values are in seconds since the epoch.
    const qint64 now = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 dec31 = QDateTime(QDate(2026, 12, 31), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 nextYear = QDateTime(QDate(2027, 1, 2), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    const struct {
        SubInfo info;
        const char *line;
    } cases[] = {
        {SubInfo{qint64(1.3 * double(kGiB)), 11 * kGiB, 100 * kGiB, dec31, {}, {}},
         "12,3 из 100 ГБ · до 31 декабря"},
        {SubInfo{0, 512 * 1024 * 1024, 2 * kGiB, {}, {}, {}}, "0,5 из 2 ГБ"},
        {SubInfo{0, 300 * 1024, 1024 * 1024 * 1024 / 2, nextYear, {}, {}},
         "0,3 из 512 МБ · до 2 января 2027"},
        {SubInfo{kGiB, kGiB, 0, 0, {}, {}}, "2 ГБ, без лимита"}, // zero total and expiry: without limits
        {SubInfo{{}, {}, {}, dec31, "T", 5}, "до 31 декабря"},
        {SubInfo{{}, {}, {}, {}, "T", 5}, ""},
    };
    // Worked cases: 1.3 GiB up plus 11 GiB down prints as 12,3 with a comma. The unit follows the
    // total, so 300 KiB against a 512 MiB total shows as 0,3 МБ. An expiry in now's year omits the
    // year, but a date in the next year shows it. A zero total and zero expiry read as no limit,
    // and a record without traffic or expiry gives an empty line.
    for (const auto &c : cases)
        EXPECT_EQ(quotaLine(c.info, now), QString::fromUtf8(c.line)) << c.line;
}

// Every field, including a non-ASCII title, must survive toJson and then fromJson. An empty object
// must give an empty record.
TEST(SubInfo, StoredAndReadBack) {
    const SubInfo info{1, 2, 3, 4, QString::fromUtf8("Мой"), 6};
    EXPECT_EQ(SubInfo::fromJson(info.toJson()), info);
    EXPECT_TRUE(SubInfo::fromJson({}).isEmpty());
}

} // namespace
