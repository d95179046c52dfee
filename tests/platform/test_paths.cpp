// Where the application keeps its files and finds its resources.

#include "platform/paths.h"

#include "test_scoped_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include <sys/stat.h>

namespace tessaro {
namespace {

using test::ScopedEnv;

// For each folder, the value `/x/` gives `/x/` plus the suffix without a doubled slash. A relative
// value is ignored like an unset one, and the default falls back to paths under `HOME`.
TEST(Paths, XdgFoldersWithTheirDefaults) {
    QTemporaryDir home;
    ScopedEnv env;
    env.set("HOME", home.path());
    const QString h = home.path();
    const struct {
        const char *variable;
        QString (*folder)();
        QString fromVariable; // with the variable set to /x
        QString byDefault;    // unset, or not an absolute path
    } cases[] = {
        {"XDG_CONFIG_HOME", paths::configDir, "/x/Tessaro", h + "/.config/Tessaro"},
        {"XDG_DATA_HOME", paths::appSupportDir, "/x/Tessaro", h + "/.local/share/Tessaro"},
        {"XDG_STATE_HOME", paths::logsDir, "/x/Tessaro/logs", h + "/.local/state/Tessaro/logs"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variable);
        env.set(c.variable, "/x/");
        EXPECT_EQ(c.folder(), c.fromVariable);
        env.set(c.variable, "relative/dir");
        EXPECT_EQ(c.folder(), c.byDefault);
        env.unset(c.variable);
        EXPECT_EQ(c.folder(), c.byDefault);
    }
    // The data folder exists after `appSupportDir` is called, even though the test never made it.
    EXPECT_TRUE(QFileInfo(h + "/.local/share/Tessaro").isDir()) << "the data folder is made on use";
}

TEST(Paths, PrivateTemporaryFolders) {
    QTemporaryDir runtime;
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.path());
    // Two calls give two different folders directly inside `XDG_RUNTIME_DIR`. Each is mode 0700
    // and is removed afterwards.
    const QString a = paths::makePrivateTempDir(), b = paths::makePrivateTempDir();
    EXPECT_NE(a, b);
    for (const QString &dir : {a, b}) {
        EXPECT_EQ(QFileInfo(dir).path(), runtime.path());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        QDir(dir).removeRecursively();
    }
    // When `XDG_RUNTIME_DIR` names a folder that does not exist, the folder is made under `/tmp`
    // with the prefix "tessaro-".
    env.set("XDG_RUNTIME_DIR", runtime.path() + "/missing");
    const QString c = paths::makePrivateTempDir();
    EXPECT_TRUE(c.startsWith("/tmp/tessaro-")) << c.toStdString();
    QDir(c).removeRecursively();
}

// Run only inside a copy of this program (see below): prints what the copy finds from its location.
TEST(PathsProbe, DISABLED_Print) {
    // `installDir` is optional: with no marker it is empty and prints "none".
    const auto install = paths::installDir();
    std::cout << "resources=" << paths::resourcesDir().toStdString() << "\n"
              << "install=" << install.value_or("none").toStdString() << "\n";
}

// Runs a program with gtest flags so that only the disabled `PathsProbe` test runs. It waits up to
// 30 seconds and returns just its `resources=` and `install=` lines, joined by newlines.
QString probe(const QString &program) {
    QProcess p;
    p.start(program, {"--gtest_also_run_disabled_tests", "--gtest_filter=PathsProbe.DISABLED_Print"});
    p.waitForFinished(30000);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    return (lines.filter(QRegularExpression("^(resources|install)=")).join('\n'));
}

TEST(Paths, ResourcesAndInstallFolderFromTheProgramsLocation) {
    QTemporaryDir tmp;
    ScopedEnv env;
    // Unset so that the program's own location decides the resources folder, until the last check
    // sets it.
    env.unset("TESSARO_RESOURCES");
    const QString folder = tmp.path() + "/Tessaro it's";
    ASSERT_TRUE(QDir().mkpath(folder + "/bin"));
    const QString copy = folder + "/bin/tessaro";
    // Copies this test binary into a folder whose name has a space and an apostrophe. Resources
    // are expected in `share/tessaro` beside the copy's `bin` folder.
    ASSERT_TRUE(QFile::copy(QFileInfo("/proc/self/exe").canonicalFilePath(), copy));

    // No marker: a package manager's install, never removed by the application.
    EXPECT_EQ(probe(copy), "resources=" + folder + "/share/tessaro\ninstall=none");

    // An empty marker file in the folder above `bin` is enough for `installDir` to report that
    // folder.
    QFile marker(folder + "/" + paths::kInstallMarker);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(probe(copy), "resources=" + folder + "/share/tessaro\ninstall=" + folder);

    // Started through a link elsewhere (as from /usr/bin): the real location counts.
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/usr/bin"));
    // A symbolic link in another folder gives the same answers as the copy itself.
    ASSERT_TRUE(QFile::link(copy, tmp.path() + "/usr/bin/tessaro"));
    EXPECT_EQ(probe(tmp.path() + "/usr/bin/tessaro"),
              "resources=" + folder + "/share/tessaro\ninstall=" + folder);

    // `TESSARO_RESOURCES` overrides the resources folder, with its trailing slash dropped, and
    // leaves the install folder as it was.
    env.set("TESSARO_RESOURCES", "/some/R/");
    EXPECT_EQ(probe(copy), "resources=/some/R\ninstall=" + folder);
}

} // namespace
} // namespace tessaro
