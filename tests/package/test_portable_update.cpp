// The real updater, run from an installed copy of the self-contained folder against the fake
// website serving an archive and manifest made as scripts/portable.sh makes them: the new copy
// replaces the old one; a swap that fails leaves the old copy in place; a copy installed from the
// Debian package is left alone.

#include "fixtures/fake_backend.h"
#include "fixtures/test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace tessaro::testing;

namespace {

const QString kOut = QStringLiteral(TESSARO_PACKAGE_OUT);
const QString kPackageManagerMessage = QStringLiteral("Обновите Tessaro через менеджер пакетов");

// Runs a program to its end; its exit code and combined output.
std::pair<int, QString> runProgram(const QString &program, const QStringList &args,
                                   const QProcessEnvironment &env, const QString &dir = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!dir.isEmpty()) p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return {-1, QStringLiteral("did not finish")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

bool waitFor(const std::function<bool()> &done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 30000) return false;
        QThread::msleep(50);
    }
    return true;
}

QStringList entries(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Copies a folder as it stands (modes and links kept).
void copyTree(const QString &from, const QString &to) {
    QDir().mkpath(QFileInfo(to).path());
    const auto [code, output] = runProgram(QStringLiteral("cp"), {QStringLiteral("-a"), from, to},
                                           QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(code, 0) << output.toStdString();
}

class PortableUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(kOut + QStringLiteral("/Tessaro/.tessaro-portable")).isFile())
            << "run package_build";
        home = root.path() + QStringLiteral("/home");
        installed = home + QStringLiteral("/apps/Tessaro");
        // The installed copy as portable.sh made it; its bin/tessaro only records that it was started
        // (the replacement script starts whichever copy stands at the end).
        copyTree(kOut + QStringLiteral("/Tessaro"), installed);
        markStarter(installed, "old");
        env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = root.path() + '/' + QLatin1String(name);
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            env.insert(QLatin1String(name), path);
        }
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("TESSARO_WEB_ORIGIN"), QString::fromStdString(site.origin()));
        env.remove(QStringLiteral("TESSARO_RESOURCES"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    // bin/tessaro of `copy` becomes a script writing `name` to "started" beside the install folder.
    static void markStarter(const QString &copy, const char *name) {
        const QString bin = copy + QStringLiteral("/bin/tessaro");
        QFile::remove(bin);
        writeFile(bin, QByteArray("#!/bin/sh\necho ") + name + " >> \"$(dirname \"$0\")/../../started\"\n",
                  true);
    }

    // A release 9.9.9 made from the built folder (one extra file tells it apart), zipped as
    // portable.sh zips, with its manifest served where the updater looks.
    void serveNewRelease() {
        const QString stage = root.path() + QStringLiteral("/release");
        copyTree(kOut + QStringLiteral("/Tessaro"), stage + QStringLiteral("/Tessaro"));
        markStarter(stage + QStringLiteral("/Tessaro"), "new");
        writeFile(stage + QStringLiteral("/Tessaro/share/tessaro/release"), "9.9.9\n");
        const auto [code, output] = runProgram(QStringLiteral("zip"), {"-qry", "new.zip", "Tessaro"},
                                               QProcessEnvironment::systemEnvironment(), stage);
        ASSERT_EQ(code, 0) << output.toStdString();
        const QByteArray zip = readFile(stage + QStringLiteral("/new.zip"));

        // The manifest the packaging script wrote, pointed at this archive.
        QJsonObject manifest =
            QJsonDocument::fromJson(readFile(kOut + QStringLiteral("/latest-linux.json"))).object();
        ASSERT_TRUE(manifest.contains(QStringLiteral("size")) && manifest.contains(QStringLiteral("sha256")));
        manifest[QStringLiteral("version")] = QStringLiteral("9.9.9");
        manifest[QStringLiteral("url")] =
            QString::fromStdString(site.origin()) + QStringLiteral("/app/new.zip");
        manifest[QStringLiteral("sha256")] =
            QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex());
        manifest[QStringLiteral("size")] = zip.size();
        Answer archive;
        archive.body = zip.toStdString();
        archive.contentType = "application/zip";
        site.on("GET", "/app/new.zip", archive);
        Answer json;
        json.body = QJsonDocument(manifest).toJson(QJsonDocument::Compact).toStdString();
        site.on("GET", "/app/latest-linux.json", json);
    }

    std::pair<int, QString> runUpdater(const QString &copy) {
        return runProgram(copy + QStringLiteral("/bin/tessaroctl"),
                          {QStringLiteral("update"), QStringLiteral("--install")}, env);
    }

    QString started() const { return QString::fromUtf8(readFile(home + QStringLiteral("/apps/started"))); }
    bool privateTempEmpty() const { return entries(env.value(QStringLiteral("XDG_RUNTIME_DIR"))).isEmpty(); }

    QTemporaryDir root;
    FakeBackend site;
    QString home;
    QString installed;
    QProcessEnvironment env;
};

TEST_F(PortableUpdate, TheNewCopyReplacesTheInstalledOne) {
    serveNewRelease();
    const auto [code, output] = runUpdater(installed);
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Устанавливаем…"))) << output.toStdString();

    ASSERT_TRUE(waitFor([&] { return !started().isEmpty(); })) << "no copy was started";
    EXPECT_EQ(started(), QStringLiteral("new\n"));
    EXPECT_EQ(readFile(installed + QStringLiteral("/share/tessaro/release")), "9.9.9\n");
    EXPECT_TRUE(QFileInfo(installed + QStringLiteral("/.tessaro-portable")).isFile());
    EXPECT_TRUE(QFileInfo(installed + QStringLiteral("/bin/tessaroctl")).isExecutable());
    // No staged or previous copy beside it, nothing left in the private temporary folder.
    EXPECT_EQ(entries(home + QStringLiteral("/apps")), (QStringList{"Tessaro", "started"}));
    EXPECT_TRUE(waitFor([&] { return privateTempEmpty(); }));
}

TEST_F(PortableUpdate, AFailedSwapLeavesTheOldCopy) {
    serveNewRelease();
    // Moving the new copy into place fails (as on a full disk); every other move works.
    const QString tools = root.path() + QStringLiteral("/tools");
    writeFile(tools + QStringLiteral("/mv"),
              QStringLiteral("#!/bin/sh\ncase \"$2\" in *.update-*) [ \"$3\" = '%1' ] && exit 1 ;; "
                             "esac\nexec /bin/mv \"$@\"\n")
                  .arg(installed)
                  .toUtf8(),
              true);
    env.insert(QStringLiteral("PATH"), tools + ':' + env.value(QStringLiteral("PATH")));
    const QByteArray oldControl = readFile(installed + QStringLiteral("/bin/tessaroctl"));

    const auto [code, output] = runUpdater(installed);
    ASSERT_EQ(code, 0) << output.toStdString();
    ASSERT_TRUE(waitFor([&] { return !started().isEmpty(); })) << "no copy was started";
    EXPECT_EQ(started(), QStringLiteral("old\n"));
    EXPECT_FALSE(QFile::exists(installed + QStringLiteral("/share/tessaro/release")));
    EXPECT_EQ(readFile(installed + QStringLiteral("/bin/tessaroctl")), oldControl);
    EXPECT_TRUE(QFileInfo(installed + QStringLiteral("/.tessaro-portable")).isFile());
    EXPECT_EQ(entries(home + QStringLiteral("/apps")), (QStringList{"Tessaro", "started"}));
    EXPECT_TRUE(waitFor([&] { return privateTempEmpty(); }));
}

TEST_F(PortableUpdate, ACopyFromTheDebianPackageIsLeftAlone) {
    serveNewRelease();
    const QDir out(kOut);
    const QStringList debs = out.entryList({QStringLiteral("tessaro_*.deb")});
    ASSERT_EQ(debs.size(), 1);
    const QString system = root.path() + QStringLiteral("/system");
    const auto [unpacked, unpackOutput] =
        runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), out.filePath(debs.first()), system},
                   QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(unpacked, 0) << unpackOutput.toStdString();
    const QStringList before = entries(system + QStringLiteral("/usr/bin"));

    const auto [code, output] = runUpdater(system + QStringLiteral("/usr"));
    EXPECT_NE(code, 0);
    EXPECT_TRUE(output.contains(kPackageManagerMessage)) << output.toStdString();
    EXPECT_TRUE(site.requestsTo("/app/new.zip").empty()); // not even downloaded
    EXPECT_EQ(entries(system + QStringLiteral("/usr/bin")), before);
    EXPECT_EQ(entries(system), QStringList{"usr"});
}

} // namespace
