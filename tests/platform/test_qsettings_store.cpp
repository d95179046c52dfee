/*
 * Tests `QSettingsStore` against a settings file redirected into a temporary folder. Values are
 * written by one store and read by a new one, so each check goes through the file,
 * `Tessaro/Tessaro.conf`. Together the tests cover the bytes kept, text left readable, owner-only
 * permissions on the folder and file, string values, removal, and a full `Settings` save and load.
 */
#include "platform/qsettings_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

class QSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Must run before any store is built, so that every `QSettings` in the test writes inside
        // `dir`.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    }

    QString fileName() const { return dir.path() + "/Tessaro/Tessaro.conf"; }

    QTemporaryDir dir;
};

// Every value goes through the file: a second store reads what the first one wrote.
TEST_F(QSettingsStoreTest, DataBytesSurviveTheFileUnchanged) {
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    // Values that could clash with the settings file format: line breaks, quotes, backslashes,
    // separators, text that looks like `@ByteArray(` or `@Variant(`, all 256 byte values, and an
    // empty array.
    const QByteArray values[] = {
        R"({"excludedApps":["telegram-desktop"],"directSites":["example.com"],"server":"Германия 🇩🇪"})",
        "line one\nline two\r\n\ttab \"quoted\" \\back\\slash ;semicolon #hash =equals ,comma",
        "@ByteArray(not really)",
        "@Variant(x)",
        "0123 \\x41 trailing space ",
        everyByte,
        QByteArray(),
    };
    int index = 0;
    for (const QByteArray &value : values)
        QSettingsStore().setData(QString("k%1").arg(index++), value);

    ASSERT_TRUE(QFile::exists(fileName()));
    QSettingsStore reader;
    index = 0;
    for (const QByteArray &value : values) {
        const auto stored = reader.data(QString("k%1").arg(index++));
        // `index` has already been incremented here, so the message shows the value's position
        // counted from one.
        ASSERT_TRUE(stored.has_value()) << index;
        // Compared as hex text so that a mismatch shows readable bytes, including zeros and
        // control characters.
        EXPECT_EQ(stored->toHex().toStdString(), value.toHex().toStdString()) << index;
    }
}

TEST_F(QSettingsStoreTest, JsonIsReadableInTheFile) {
    QSettingsStore().setData("settings", R"({"excludedApps":[],"directSites":["a.com"]})");
    QFile file(fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("a.com")) << "the value is kept as text, not encoded";
}

// Subscription sources carry server credentials: the folder and the file are the owner's alone,
// for a new file and for one an earlier version left readable by everyone.
TEST_F(QSettingsStoreTest, FolderAndFileAreTheOwnersAlone) {
    // The mask `07777` keeps the setuid, setgid and sticky bits, so `0700` means exactly
    // owner-only. The result of `stat` is not checked: a failed call leaves `st` zeroed and gives
    // 0.
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    };
    const QString folder = dir.path() + "/Tessaro";
    // The first pass creates the folder and file. The second loosens their modes and adds another
    // group- and world-readable file, then expects the new store's constructor alone to tighten
    // all of them.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "earlier installation" : "new");
        if (earlier) {
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            ::chmod(QFile::encodeName(fileName()).constData(), 0644);
            QFile other(folder + "/other");
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        QSettingsStore store;
        EXPECT_EQ(modeOf(folder), 0700u);
        if (earlier) {
            EXPECT_EQ(modeOf(fileName()), 0600u) << "tightened on start";
            EXPECT_EQ(modeOf(folder + "/other"), 0600u);
        }
        store.setData("sources", "vless://...");
        EXPECT_EQ(modeOf(fileName()), 0600u);
    }
}

TEST_F(QSettingsStoreTest, StringsAndRemoval) {
    {
        QSettingsStore store;
        EXPECT_EQ(store.data("settings"), std::nullopt);
        EXPECT_EQ(store.string("theme"), QString());
        store.setString("theme", "тёмная");
        // A string starting with "@" comes back unchanged from a new store.
        store.setString("at", "@start");
        store.setData("settings", "{}");
        store.setData("gone", "x");
        // Removed in the same store that wrote it, so the second store must report no value.
        store.remove("gone");
    }
    QSettingsStore store;
    EXPECT_EQ(store.string("theme").toStdString(), "тёмная");
    EXPECT_EQ(store.string("at").toStdString(), "@start");
    EXPECT_EQ(store.data("gone"), std::nullopt);
    EXPECT_EQ(store.data("settings"), QByteArray("{}"));
}

TEST_F(QSettingsStoreTest, SettingsRoundTripThroughTheFile) {
    // A `Settings` value with two lists, including a punycode domain and an address, and a
    // Cyrillic server name. Save and load must give an equal value.
    const Settings settings{
        {"steam", "Battle.net"}, {"xn--e1afmkfd.xn--p1ai", "10.0.0.1"}, QString("Сервер 2")};
    {
        QSettingsStore store;
        settings.save(store);
    }
    QSettingsStore store;
    EXPECT_EQ(Settings::load(store), settings);
}

} // namespace
} // namespace tessaro
