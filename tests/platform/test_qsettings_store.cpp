#include "platform/qsettings_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

class QSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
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
        ASSERT_TRUE(stored.has_value()) << index;
        EXPECT_EQ(stored->toHex().toStdString(), value.toHex().toStdString()) << index;
    }
}

TEST_F(QSettingsStoreTest, JsonIsReadableInTheFile) {
    QSettingsStore().setData("settings", R"({"excludedApps":[],"directSites":["a.com"]})");
    QFile file(fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("a.com")) << "the value is kept as text, not encoded";
}

TEST_F(QSettingsStoreTest, StringsAndRemoval) {
    {
        QSettingsStore store;
        EXPECT_EQ(store.data("settings"), std::nullopt);
        EXPECT_EQ(store.string("theme"), QString());
        store.setString("theme", "тёмная");
        store.setString("at", "@start");
        store.setData("settings", "{}");
        store.setData("gone", "x");
        store.remove("gone");
    }
    QSettingsStore store;
    EXPECT_EQ(store.string("theme").toStdString(), "тёмная");
    EXPECT_EQ(store.string("at").toStdString(), "@start");
    EXPECT_EQ(store.data("gone"), std::nullopt);
    EXPECT_EQ(store.data("settings"), QByteArray("{}"));
}

TEST_F(QSettingsStoreTest, SettingsRoundTripThroughTheFile) {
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
