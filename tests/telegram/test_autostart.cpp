// Start at login: the XDG autostart entry in a temporary config home.

#include "telegram/autostart.h"

#include "../helper/qt_print.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        saved_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path() + "/config"));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", saved_); }

    QTemporaryDir home_;
    QByteArray saved_;
};

TEST_F(AutostartTest, OnWritesTheEntryOffRemovesIt) {
    const QString entry = home_.path() + "/config/autostart/pro.tessaro.mac.desktop";
    EXPECT_EQ(Autostart::entryPath(), entry);
    EXPECT_FALSE(Autostart::isOn());

    for (int i = 0; i < 2; ++i) { // switching on twice rewrites the same file
        ASSERT_TRUE(Autostart::set(true));
        QFile f(entry);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()),
                  Autostart::entryText(QCoreApplication::applicationFilePath()));
        EXPECT_TRUE(Autostart::isOn());
    }
    for (int i = 0; i < 2; ++i) { // switching off twice is harmless
        EXPECT_TRUE(Autostart::set(false));
        EXPECT_FALSE(QFile::exists(entry));
        EXPECT_FALSE(Autostart::isOn());
    }
}

TEST_F(AutostartTest, SwitchingOnFailsWhenTheFolderCannotBeMade) {
    QFile blocker(home_.path() + "/config");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the config folder should be
    blocker.close();
    EXPECT_FALSE(Autostart::set(true));
    EXPECT_FALSE(Autostart::isOn());
}

TEST(AutostartEntry, ExecQuotesTheExecutablePath) {
    const struct {
        QString executable;
        QString exec;
    } cases[] = {
        {"/opt/Tessaro/bin/tessaro", R"(Exec="/opt/Tessaro/bin/tessaro" --tray)"},
        {"/home/u/My Apps/Tessaro/bin/tessaro", R"(Exec="/home/u/My Apps/Tessaro/bin/tessaro" --tray)"},
        // ", ` and $ escaped inside the quotes, then every backslash doubled for the string value
        {R"(/x/a"b`c$d/tessaro)", R"(Exec="/x/a\\"b\\`c\\$d/tessaro" --tray)"},
        {R"(/x/back\slash/tessaro)", R"(Exec="/x/back\\\\slash/tessaro" --tray)"},
        {"/x/100%/tessaro", R"(Exec="/x/100%%/tessaro" --tray)"}, // not a field code
    };
    for (const auto &c : cases) {
        const QStringList lines = Autostart::entryText(c.executable).split('\n');
        EXPECT_EQ(lines.first(), "[Desktop Entry]");
        EXPECT_TRUE(lines.contains("Type=Application"));
        EXPECT_EQ(lines.filter(QRegularExpression("^Exec=")), QStringList{c.exec})
            << c.executable.toStdString();
    }
}

} // namespace
} // namespace tessaro
