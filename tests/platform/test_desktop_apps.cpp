// The chooser's installed programs and the running ones, from desktop entries in temporary XDG
// folders and programs started by the test.

#include "platform/desktop_apps.h"

#include "test_scoped_env.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tessaro {
namespace {

// Fixture that builds a temporary XDG tree for each test: `home_` and `system_` are the
// application folders under `XDG_DATA_HOME` and `XDG_DATA_DIRS`, and `bin_` is the first `PATH`
// entry. It fills them with desktop entries and programs, and stops every program a test started.
class DesktopApps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        home_ = tmp_.path() + "/home/applications";
        system_ = tmp_.path() + "/system/applications";
        // The space in the folder name is carried into the absolute Exec path of `alpha`, which is
        // quoted, and into the `PATH` lookups. The expected rows use only the program's file name,
        // "alpha prog".
        bin_ = tmp_.path() + "/bin dir";
        for (const QString &d : {home_, system_ + "/kde", bin_, tmp_.path() + "/elsewhere"})
            ASSERT_TRUE(QDir().mkpath(d));
        env_.set("XDG_DATA_HOME", tmp_.path() + "/home");
        env_.set("XDG_DATA_DIRS", tmp_.path() + "/system");
        env_.set("PATH", bin_ + ":/usr/bin:/bin");
        // With a Russian default locale, `Name[ru]` wins over `Name`, so the alpha row reads
        // "Альфа". `TearDown` puts the C locale back.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

        for (const char *program :
             {"alpha prog", "betaprog", "hiddenprog", "goneprog", "nautilus", "subprog", "real-linked"})
            program_(bin_ + "/" + program);
        // The row for `linkprog` expects "real-linked", the name of the file the link points to,
        // not the link's own name.
        ASSERT_TRUE(QFile::link(bin_ + "/real-linked", bin_ + "/linkprog"));

        entry(home_ + "/alpha.desktop",
              "Name=Alpha\nName[ru]=Альфа\nIcon=alpha\nExec=\"" + bin_ + "/alpha prog\" --new-window %U");
        entry(system_ + "/alpha.desktop",
              "Name=Shadowed\nExec=" + bin_ + "/subprog"); // same id, hidden by home
        entry(system_ + "/beta.desktop",
              "Name=beta\nIcon=/icons/beta.svg\nExec=betaprog %F");            // found on PATH
        entry(system_ + "/dup.desktop", "Name=Beta Two\nExec=betaprog --two"); // same program
        entry(system_ + "/hidden.desktop", "Name=Hidden\nNoDisplay=true\nExec=" + bin_ + "/hiddenprog");
        entry(home_ + "/gone.desktop", "Name=Gone\nHidden=true\nExec=" + bin_ + "/goneprog");
        entry(system_ + "/gone.desktop", "Name=Gone\nExec=" + bin_ + "/goneprog");
        entry(system_ + "/missing.desktop", "Name=Missing\nExec=/nonexistent/prog");
        entry(system_ + "/files.desktop", "Name=Files\nExec=nautilus --new-window");
        entry(system_ + "/kde/sub.desktop", "Name=Sub\nExec=subprog");
        entry(system_ + "/link.desktop", "Name=Link\nExec=linkprog");
        // This file does not end in ".desktop", so it is absent from the expected rows.
        entry(system_ + "/link.desktop.bak", "Name=Not an entry file\nExec=betaprog");
    }

    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        for (auto &p : running_) {
            // Each program is `sleep 60`, so it is killed and waited for rather than left running
            // after the test.
            p->kill();
            p->waitForFinished();
        }
    }

    void program_(const QString &path) {
        // A copy of `/bin/sleep` gives each name a real executable file. When started by `run` it
        // stays alive long enough to be seen as running.
        ASSERT_TRUE(QFile::copy("/bin/sleep", path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static void entry(const QString &path, const QString &keys) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Every entry also gets a `[Desktop Action new]` section with its own `Name` and `Exec`.
        // No "Other" row is expected, so only the main section counts.
        f.write(("[Desktop Entry]\nType=Application\n" + keys +
                 "\n\n[Desktop Action new]\nName=Other\nExec=other\n")
                    .toUtf8());
    }

    void run(const QString &program) {
        auto p = std::make_unique<QProcess>();
        p->start(program, {"60"});
        ASSERT_TRUE(p->waitForStarted());
        running_.push_back(std::move(p));
    }

    QTemporaryDir tmp_;
    test::ScopedEnv env_;
    QString home_, system_, bin_;
    std::vector<std::unique_ptr<QProcess>> running_;
};

TEST_F(DesktopApps, InstalledProgramsForTheChooser) {
    QStringList rows;
    for (const auto &a : installedApps())
        rows << a.name + " | " + a.icon + " | " + a.executable;
    // Rows come sorted by name, ignoring case ("beta" before "Files"). Several entries are left
    // out: `Shadowed` (same id as the home alpha), `Beta Two` (same program as beta), `Hidden`
    // (`NoDisplay`), `Gone` (`Hidden=true` in home also hides the system copy), `Missing` (no such
    // program) and the `.bak` file. An entry with no `Icon` gives an empty icon.
    EXPECT_EQ(rows, (QStringList{
                        "beta | /icons/beta.svg | betaprog",
                        "Files |  | nautilus",
                        "Link |  | real-linked",
                        "Sub |  | subprog",
                        "Альфа | alpha | alpha prog",
                    }));
}

TEST_F(DesktopApps, RunningProgramsWithAVisibleEntry) {
    // `betaprog` started from a folder outside `PATH` is still expected among the running
    // programs, so a program is matched by its file name.
    ASSERT_TRUE(QFile::copy("/bin/sleep", tmp_.path() + "/elsewhere/betaprog")); // same name, other folder
    for (const QString &p : {bin_ + "/alpha prog", tmp_.path() + "/elsewhere/betaprog", bin_ + "/linkprog",
                             bin_ + "/hiddenprog", bin_ + "/goneprog", bin_ + "/nautilus"})
        run(p);
    // The result is filtered to this test's program names, since other programs run on the machine
    // too.
    const QStringList running = runningApps();
    // Of this test's programs: entries hidden in either way and the file manager stay out.
    EXPECT_EQ(running.filter(
                  QRegularExpression("^(alpha prog|betaprog|real-linked|hiddenprog|goneprog|nautilus)$")),
              (QStringList{"alpha prog", "betaprog", "real-linked"}));
}

} // namespace
} // namespace tessaro
