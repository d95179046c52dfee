// Where the installer takes the cores from: this copy's resources folder, else the system's PATH and
// data folders; the links it stages are what the install script's cp lines copy; and with a core
// missing everywhere the install fails before the password prompt, naming what is missing.

#include "fixtures/test_files.h"
#include "helper/core_sources.h"
#include "helper/helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro::Helper {
namespace {

using tessaro::testing::readFile;
using tessaro::testing::writeFile;

// Each test works in its own temporary folder, and at() turns test-relative paths into absolute
// ones.
class CoreSourcesTest : public ::testing::Test {
protected:
    QString at(const QString &relative) const { return dir.path() + '/' + relative; }
    // Files given as "folder/name" (an "x" suffix makes the file executable) under the test folder.
    void lay(const QStringList &files) {
        // Each laid file holds its own relative path as content. For "R/bin/xray x", the file
        // R/bin/xray is written containing "R/bin/xray" and made executable. A later copy can
        // therefore be traced to its source by reading it.
        for (QString file : files) {
            const bool executable = file.endsWith(QLatin1String(" x"));
            if (executable) file.chop(2);
            writeFile(at(file), file.toUtf8(), executable);
        }
    }
    QTemporaryDir dir;
};

TEST_F(CoreSourcesTest, EachFileFromTheCopyElseFromTheSystem) {
    struct Case {
        const char *name;
        QStringList files;
        QStringList fromCopy;   // R/... paths expected
        QStringList fromSystem; // system paths expected, relative to the test folder
        QStringList missing;
    };
    const QStringList ownAll = {"R/bin/tessaro-svc x", "R/bin/xray x", "R/bin/sing-box x", "R/geo/geoip.dat",
                                "R/geo/geosite.dat"};
    // In the second case local/bin/xray wins over usr/bin/xray because it comes first on PATH.
    // share/xray's databases win over share/v2ray's, and each file is looked up on its own. In the
    // third case the stray sing-box in the current folder is never taken, because "." and the
    // empty entry are skipped.
    const Case cases[] = {
        {"everything carried",
         ownAll + QStringList{"usr/bin/xray x"},
         {"bin/tessaro-svc", "bin/xray", "bin/sing-box", "geo/geoip.dat", "geo/geosite.dat"},
         {},
         {}},
        {"cores and databases from the system",
         {"R/bin/tessaro-svc x", "local/bin/xray x", "usr/bin/xray x", "usr/bin/sing-box x",
          "share/xray/geoip.dat", "share/xray/geosite.dat", "share/v2ray/geoip.dat"},
         {"bin/tessaro-svc"},
         {"local/bin/xray", "usr/bin/sing-box", "share/xray/geoip.dat", "share/xray/geosite.dat"},
         {}},
        // A file that is not executable is no program; a relative PATH entry is never searched.
        {"only usable programs count",
         {"R/bin/tessaro-svc x", "local/bin/xray", "usr/bin/sing-box x", "sing-box x"},
         {"bin/tessaro-svc"},
         {"usr/bin/sing-box"},
         {"xray", "geoip.dat", "geosite.dat"}},
        // The service itself only ever comes from the copy.
        {"nothing anywhere",
         {"usr/bin/tessaro-svc x"},
         {},
         {},
         {"tessaro-svc", "xray", "sing-box", "geoip.dat", "geosite.dat"}},
    };
    const QString cwd = QDir::currentPath();
    for (const Case &c : cases) {
        // Every case starts from an empty folder, so files from earlier cases cannot be found.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        lay(c.files);
        // "." and the empty entry both mean the current folder to a shell. The folder is made
        // current so they would find the stray sing-box if they were searched.
        const QString pathVariable = QStringList{at("local/bin"), ".", "", at("usr/bin")}.join(':');
        QDir::setCurrent(dir.path());
        const CoreSources sources =
            findCoreSources(at("R"), pathVariable, {at("share/xray"), at("share/v2ray")});
        QStringList fromCopy, fromSystem;
        // Found sources are split by origin: copy sources are checked by name and path, system
        // sources by path relative to the test folder.
        for (const CoreSource &s : sources.found) {
            if (s.fromSystem) {
                fromSystem << QDir(dir.path()).relativeFilePath(s.path);
            } else {
                fromCopy << s.file;
                EXPECT_EQ(s.path, at("R/" + s.file)) << c.name;
            }
        }
        EXPECT_EQ(fromCopy, c.fromCopy) << c.name;
        EXPECT_EQ(fromSystem, c.fromSystem) << c.name;
        EXPECT_EQ(sources.missing, c.missing) << c.name;
        // Restores the working directory changed at the top of the case.
        QDir::setCurrent(cwd);
    }
}

TEST_F(CoreSourcesTest, TheInstallScriptCopiesTheStagedFiles) {
    lay({"R/bin/tessaro-svc x", "R/geo/geoip.dat", "R/geo/geosite.dat", "usr/bin/xray x",
         "usr/bin/sing-box x"});
    // With usr/bin as PATH and no data folders, xray and sing-box come from the system and
    // everything else from R.
    const CoreSources sources = findCoreSources(at("R"), at("usr/bin"), {});
    ASSERT_TRUE(sources.missing.isEmpty());
    EXPECT_EQ(systemSourceLines(sources),
              (QStringList{"xray: " + at("usr/bin/xray") + " (из системы)",
                           "sing-box: " + at("usr/bin/sing-box") + " (из системы)"}));
    // Staging puts links to the chosen sources in one folder, which the install script then copies
    // from.
    ASSERT_TRUE(stageCoreSources(sources, at("staged")));

    // The copying lines of the real install script, into a test folder instead of the service's.
    QStringList copying{"set -e", "D='" + at("D") + "'", "mkdir -p \"$D/resources\""};
    for (const QString &line : installScript(at("staged")).split('\n'))
        if (line.startsWith(QLatin1String("cp "))) copying << line;
    // One cp line per file: the service, two cores and two databases.
    ASSERT_EQ(copying.size(), 5);
    ASSERT_EQ(QProcess::execute("/bin/sh", {"-c", copying.join('\n')}), 0);
    for (const auto &[installed, source] : std::initializer_list<std::pair<const char *, const char *>>{
             {"D/tessaro-svc", "R/bin/tessaro-svc"},
             {"D/xray", "usr/bin/xray"},
             {"D/sing-box", "usr/bin/sing-box"},
             {"D/resources/geoip.dat", "R/geo/geoip.dat"},
             {"D/resources/geosite.dat", "R/geo/geosite.dat"}}) {
        const QFileInfo copy(at(installed));
        // The staged entries are links, so each cp must dereference them. The installed file must
        // be a real file with the source's content.
        EXPECT_TRUE(copy.isFile() && !copy.isSymLink()) << installed;
        EXPECT_EQ(readFile(at(installed)), readFile(at(source))) << installed;
    }
}

// install() with a stand-in pkexec first on PATH that records what the script would copy as xray.
class InstallSources : public CoreSourcesTest {
protected:
    void SetUp() override {
        savedPath = qgetenv("PATH");
        savedResources = qgetenv("TESSARO_RESOURCES");
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // The fake pkexec takes its last argument as the script. It reads the staging folder from
        // the script's cp line for tessaro-svc, saves that folder's xray as copied-xray, and then
        // refuses with exit 1.
        writeFile(at("tools/pkexec"),
                  "#!/bin/sh\nfor script; do :; done\n"
                  "bin=$(sed -n \"s/^cp -f '\\([^']*\\)'\\/tessaro-svc.*/\\1/p\" \"$script\")\n"
                  "cat \"$bin/xray\" > \"$(dirname \"$0\")/copied-xray\"\nexit 1\n",
                  true);
        // The copy carries the service and databases but neither core, so xray and sing-box must
        // come from PATH or be missing.
        lay({"R/bin/tessaro-svc x", "R/geo/geoip.dat", "R/geo/geosite.dat"});
        QDir().mkpath(at("run"));
        // The runtime folder is owner-only, since staged links and the script are written there.
        QFile::setPermissions(at("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("TESSARO_RESOURCES", at("R").toUtf8());
        qputenv("XDG_RUNTIME_DIR", at("run").toUtf8());
    }
    void TearDown() override {
        qputenv("PATH", savedPath);
        qputenv("TESSARO_RESOURCES", savedResources);
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }
    QByteArray savedPath, savedResources, savedRuntime;
};

TEST_F(InstallSources, MissingCoresFailBeforeThePasswordPrompt) {
    // Neither core is on this PATH, which still leads to the fake pkexec.
    qputenv("PATH", (at("tools") + ":/bin").toUtf8());
    const auto result = install();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, QString::fromLatin1(kCoresMissing));
    EXPECT_EQ(missingNames(result.error()), (QStringList{"xray", "sing-box"}));
    // No copied-xray means pkexec was never started, so the missing cores were caught before the
    // password prompt.
    EXPECT_FALSE(QFile::exists(at("tools/copied-xray"))); // no password prompt
}

TEST(MissingCores, OneSentenceNamesTheFilesAndWhereTheyWereLookedFor) {
    // The sentence names only the places searched for the missing kinds: PATH for programs, the
    // Xray data folders for databases, and both when both are missing.
    const std::pair<QStringList, QString> cases[] = {
        {{"xray", "sing-box"},
         QStringLiteral("Не найдены файлы VPN: xray, sing-box — Tessaro искал их в своей папке и в PATH.")},
        {{"geosite.dat"},
         QStringLiteral("Не найдены файлы VPN: geosite.dat — Tessaro искал их в своей папке и в "
                        "папках данных Xray.")},
        {{"sing-box", "geoip.dat"},
         QStringLiteral("Не найдены файлы VPN: sing-box, geoip.dat — Tessaro искал их в "
                        "своей папке, в PATH и в папках данных Xray.")},
    };
    for (const auto &[missing, text] : cases)
        EXPECT_EQ(missingCoresText(missing), text);
}

TEST_F(CoreSourcesTest, VersionsAskedOfTheFoundCores) {
    // Each stand-in prints what its real counterpart prints for "version".
    writeFile(at("R/bin/xray"),
              "#!/bin/sh\necho 'Xray 26.3.27 (Xray, Penetrates Everything.) 3fa (go1.25 linux/amd64)'\n",
              true);
    writeFile(at("sys/sing-box"), "#!/bin/sh\necho 'sing-box version 1.14.2'\necho 'Environment: go1.25'\n",
              true);
    // Xray comes from the copy's resources and sing-box from the "sys" PATH entry; infos lists
    // Xray first, then sing-box. The fourth CoreInfo field tells them apart: false for the bundled
    // Xray, true for the system sing-box.
    const auto infos = coreInfo(findCoreSources(at("R"), at("sys"), {}));
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos[0], (CoreInfo{"Xray", "26.3.27", true, false, at("R/bin/xray")}));
    EXPECT_EQ(infos[1], (CoreInfo{"sing-box", "1.14.2", true, true, at("sys/sing-box")}));
    // The second line names the system cores and the bundled ones. With no system core it gives a
    // bundled-only line instead, and a core that was not found appears in neither.
    EXPECT_EQ(coresSummary(infos),
              "Xray 26.3.27 · sing-box 1.14.2\nИз системы: sing-box — обновляйте их сами; встроенные: Xray");

    const auto none = coreInfo(findCoreSources(at("nothing"), at("empty"), {}));
    ASSERT_FALSE(none[0].found);
    EXPECT_EQ(coresSummary({none[0], infos[1]}),
              "Xray не найдено · sing-box 1.14.2\nИз системы: sing-box — обновляйте их сами");
    // A found core with an empty version shows by name alone.
    EXPECT_EQ(coresSummary({infos[0], CoreInfo{"sing-box", "", true, false, "x"}}),
              "Xray 26.3.27 · sing-box\nВстроенные — обновляются вместе с приложением");
    EXPECT_EQ(coresSummary({none[0], CoreInfo{"sing-box", "", false, false, ""}}),
              "Xray не найдено · sing-box не найдено");
}

TEST(CoreVersion, FirstDottedNumberOfTheOutput) {
    const std::pair<const char *, const char *> cases[] = {
        {"Xray 1.8.24 (Xray, Penetrates Everything.) Custom (go1.22.5 linux/amd64)", "1.8.24"},
        {"sing-box version 1.11.0\n\nEnvironment: go1.23.1 linux/amd64", "1.11.0"},
        {"v2.1 build", "2.1"},
        {"usage: xray [command]", ""},
        {"", ""},
    };
    for (const auto &[output, version] : cases)
        EXPECT_EQ(parseCoreVersion(QString::fromUtf8(output)), QString::fromLatin1(version)) << output;
}

TEST_F(InstallSources, ACoreOnPathIsTheOneInstalled) {
    lay({"sys/xray x", "sys/sing-box x"});
    // sys comes before /bin and /usr/bin on PATH, so its xray and sing-box are the ones found.
    qputenv("PATH", (at("tools") + ':' + at("sys") + ":/bin:/usr/bin").toUtf8());
    const auto result = install();
    ASSERT_FALSE(result); // the stand-in refuses after recording
    // The laid sys/xray holds its own path, so this content shows that the staged xray was the one
    // on PATH.
    EXPECT_EQ(readFile(at("tools/copied-xray")), "sys/xray");
    // Even when pkexec fails, the staged links and the script are removed from the runtime folder.
    EXPECT_TRUE(QDir(at("run")).isEmpty()); // the staged links and the script are gone
}

} // namespace
} // namespace tessaro::Helper
