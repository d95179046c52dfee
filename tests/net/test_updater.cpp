// Self-update against the fake website: the manifest check, the watched download, the digest, the
// archive checks, and the replacement script run on a temporary install folder.

#include "fixtures/test_files.h"
#include "net_test_env.h"

#include "fixtures/fake_backend.h"
#include "fixtures/zip_writer.h"
#include "net/update_swap.h"
#include "net/updater.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

using namespace tessaro;
using namespace tessaro::testing;
using namespace std::chrono_literals;

namespace {

// Builds a canned reply for the fake site. The archive type is the default, so manifest cases in
// CheckOffersOnlyNewerCompleteManifests also go out as application/zip and still parse. That shows
// the check does not depend on the content type.
Answer bytes(int status, const std::string &body, const std::string &type = "application/zip") {
    Answer a;
    a.status = status;
    a.body = body;
    a.contentType = type;
    return a;
}

// Gives the lowercase hex SHA-256 of the bytes, the form a manifest's sha256 field carries.
// SuccessfulPreparationAndReplacement upper-cases it to show that case is ignored.
std::string sha256(const std::string &data) {
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// A new "Tessaro" folder whose bin/tessaro, once started, writes "launched" beside the install folder.
std::string newRelease() {
    // $0 is .../Tessaro/bin/tessaro, so dirname/../.. is the folder holding Tessaro. Starting the
    // new copy therefore leaves "launched" next to the install folder, where the tests look for
    // it.
    const std::string launcher = "#!/bin/sh\necho new > \"$(dirname \"$0\")/../../launched\"\n";
    // The folder entry, an executable launcher, the version file and the .tessaro-portable marker,
    // so the replaced install folder still carries the marker.
    return makeZip({{"Tessaro/", "", ZipEntry::Kind::folder, 0755},
                    {"Tessaro/bin/tessaro", launcher, ZipEntry::Kind::file, 0755},
                    {"Tessaro/share/tessaro/version", "1.6.0", ZipEntry::Kind::file, 0644},
                    {"Tessaro/.tessaro-portable", "", ZipEntry::Kind::file, 0644}});
}

TEST(IsNewer, NumericPositionByPosition) {
    const std::tuple<const char *, const char *, bool> cases[] = {
        {"1.5.4", "1.5.4", false},
        {"1.5.5", "1.5.4", true},
        {"1.6", "1.5.4", true},
        {"2.0.0", "1.5.4", true},
        {"1.5.3", "1.5.4", false},
        {"1.10", "1.9", true},
        {"1.5.4.1", "1.5.4", true},
        {"1.5.4.0", "1.5.4", false},
        {"1..6", "1.5", true},
        {"1.x.9", "1.0.8", true},
        {"", "0", false},
        // Pieces beyond 32 bits still compare as numbers.
        {"1.3000000000", "1.2", true},
        {"1.2", "1.4294967297", false},
    };
    // The failure message names both versions so a broken row is easy to find.
    for (const auto &[a, b, newer] : cases)
        EXPECT_EQ(Updater::isNewer(QString::fromUtf8(a), QString::fromUtf8(b)), newer) << a << " vs " << b;
}

// Each test gets its own fake site, and the updater's web origin is pointed at it before the test
// body runs.
class Update : public ::testing::Test {
protected:
    void SetUp() override { setWebOrigin(site.origin()); }

    std::string url(const std::string &path) const { return site.origin() + path; }
    // Every prepared release is version 1.6.0, with its archive on this test's site and the digest
    // given by the caller.
    UpdateInfo info(const std::string &archivePath, const std::string &digest) const {
        return {QStringLiteral("1.6.0"), QString::fromStdString(url(archivePath)),
                QString::fromStdString(digest)};
    }
    // texts is cleared first, so after the call it holds only this call's progress messages, in
    // order. The default installed path "/x" makes the call proceed as for a portable copy.
    // std::nullopt instead yields the package-manager message.
    Expected<PreparedUpdate, QString>
    prepare(const UpdateInfo &i, std::optional<QString> installed = QString("/x"), DownloadWatch watch = {}) {
        texts.clear();
        return run(Updater::prepare(
            i, [this](const QString &t) { texts << t; }, installed, watch));
    }
    // Lists what the updater left in its temporary folder, XDG_RUNTIME_DIR. It is expected empty
    // after any failure and to hold one entry after a successful prepare.
    static QStringList leftovers() {
        return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    FakeBackend site;
    // Progress texts handed to the prepare callback, oldest first.
    QStringList texts;
};

TEST_F(Update, CheckOffersOnlyNewerCompleteManifests) {
    // What the check answers: a newer release, none, or the failure code.
    const std::pair<Answer, const char *> cases[] = {
        {bytes(200, R"({"version": "1.5.4", "url": "https://x/a.zip", "sha256": "ab"})"), "none"},
        {bytes(200, R"({"version": "1.5.5", "url": "https://x/a.zip", "sha256": "ab"})"), "offer"},
        {bytes(404, R"({"version": "2.0", "url": "https://x/a.zip", "sha256": "ab"})"),
         "offer"}, // status unread
        {bytes(200, R"({"version": "1.6.0", "url": "https://x/a.zip"})"), "bad_manifest"},
        {bytes(404, "<html>no</html>", "text/html"), "bad_manifest"},
    };
    // An error becomes its code, an empty result "none" and an offered release "offer".
    const auto outcome = [](const UpdateCheck &checked) -> std::string {
        if (!checked) return checked.error().toStdString();
        return *checked ? "offer" : "none";
    };
    // A 404 carrying a complete manifest is still an offer. A missing sha256 or an HTML body gives
    // bad_manifest.
    for (const auto &[answer, expected] : cases) {
        site.on("GET", "/app/latest-linux.json", answer);
        EXPECT_EQ(outcome(run(Updater::check())), expected) << answer.body;
    }
    // An origin whose port refuses connections must give "unreachable", not bad_manifest.
    setWebOrigin("http://127.0.0.1:" + std::to_string(refusedPort()));
    EXPECT_EQ(outcome(run(Updater::check())), "unreachable");
}

TEST_F(Update, FailuresBeforeAnythingIsReplaced) {
    const std::string good = newRelease();
    const std::string noTessaro = makeZip({{"Other/bin/tessaro", "x", ZipEntry::Kind::file, 0755}});
    site.on("GET", "/good.zip", bytes(200, good));
    site.on("GET", "/missing.zip", bytes(404, "<html>no</html>", "text/html"));
    site.on("GET", "/garbage.zip", bytes(200, "this is not a zip"));
    site.on("GET", "/other.zip", bytes(200, noTessaro));
    // closeHalfway makes the site drop the connection mid-body, so the download ends early with a
    // 200 status.
    Answer cut = bytes(200, good);
    cut.closeHalfway = true;
    site.on("GET", "/cut.zip", cut);

    // A null message means the expected text follows from the name: the unpack message or the
    // download message.
    struct Case {
        const char *name;
        UpdateInfo info;
        std::optional<QString> installed;
        const char *message;
    };
    const QString download =
        QStringLiteral("Не удалось скачать обновление — проверьте интернет и попробуйте ещё раз");
    const QString unpack = QStringLiteral("Не удалось распаковать обновление");
    // The "package manager copy" row has a good archive and digest; only the missing install path
    // makes it fail. "404 page" and "refused" carry empty digests because they fail at the
    // download, before the digest is checked.
    const Case cases[] = {
        {"bad url", {"1.6.0", "http://[bad", "ab"}, QString("/x"), "Неверная ссылка обновления"},
        {"package manager copy", info("/good.zip", sha256(good)), std::nullopt,
         "Обновите Tessaro через менеджер пакетов"},
        {"404 page", info("/missing.zip", ""), QString("/x"), nullptr},
        {"refused",
         {"1.6.0", QString::fromStdString("http://127.0.0.1:" + std::to_string(refusedPort()) + "/a.zip"),
          ""},
         QString("/x"),
         nullptr},
        {"cut off", info("/cut.zip", sha256(good)), QString("/x"), nullptr},
        {"digest mismatch", info("/good.zip", sha256(good + "x")), QString("/x"),
         "Файл обновления повреждён — попробуйте позже"},
        {"not a zip", info("/garbage.zip", sha256("this is not a zip")), QString("/x"), nullptr},
        {"no Tessaro folder", info("/other.zip", sha256(noTessaro)), QString("/x"), nullptr},
    };
    for (const auto &c : cases) {
        const auto result = prepare(c.info, c.installed);
        ASSERT_FALSE(result) << c.name;
        // "not a zip" and "no Tessaro folder" start with "not" or "no " and expect the unpack
        // message. "404 page", "refused" and "cut off" fall through to the download message.
        const QString expected = c.message ? QString::fromUtf8(c.message)
                                 : QString(c.name).startsWith("not") || QString(c.name).startsWith("no ")
                                     ? unpack
                                     : download;
        EXPECT_EQ(result.error(), expected) << c.name;
        // Every failure, wherever it happens, must remove the archive and any partial unpack.
        EXPECT_TRUE(leftovers().isEmpty()) << c.name << ": " << leftovers().join(' ').toStdString();
    }
}

// Five archives try to write outside the unpack folder. One uses a ".." path, one an absolute
// path, one a link to an outside folder with a file written through it, one a link pointing
// upward, and one a top "Tessaro" link to ".". All must fail with the unpack message and leave
// `outside` empty.
TEST_F(Update, ArchiveEntriesThatEscapeAreRefused) {
    QTemporaryDir outside;
    const std::vector<ZipEntry> evil[] = {
        {{"Tessaro/bin/tessaro", "x", ZipEntry::Kind::file, 0755}, {"Tessaro/../../escaped", "x"}},
        {{"Tessaro/bin/tessaro", "x", ZipEntry::Kind::file, 0755},
         {outside.path().toStdString() + "/abs", "x"}},
        {{"Tessaro/link", outside.path().toStdString(), ZipEntry::Kind::symlink},
         {"Tessaro/link/through", "x"}},
        {{"Tessaro/up", "../../..", ZipEntry::Kind::symlink}},
        // A top folder that is a link to the unpack folder would make the replacement move the
        // installed copy into itself and delete it.
        {{"bin/tessaro", "x", ZipEntry::Kind::file, 0755}, {"Tessaro", ".", ZipEntry::Kind::symlink}},
    };
    for (const auto &entries : evil) {
        const std::string zip = makeZip(entries);
        site.on("GET", "/evil.zip", bytes(200, zip));
        const auto result = prepare(info("/evil.zip", sha256(zip)));
        // The last entry tells the archives apart in the failure message.
        ASSERT_FALSE(result) << entries.back().path;
        EXPECT_EQ(result.error(), QStringLiteral("Не удалось распаковать обновление"));
        EXPECT_TRUE(QDir(outside.path()).isEmpty());
    }
}

TEST_F(Update, StalledDownloadIsCancelled) {
    // The site stops sending after 100000 of the 200000 bytes. The short watch times then cancel
    // the download instead of waiting on the idle connection.
    Answer stalled = bytes(200, std::string(200000, 'z'));
    stalled.stallHalfway = true;
    site.on("GET", "/stall.zip", stalled);
    QElapsedTimer timer;
    timer.start();
    const auto result = prepare(info("/stall.zip", "ab"), QString("/x"), {50ms, 600ms});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              QStringLiteral("Не удалось скачать обновление — проверьте интернет и попробуйте ещё раз"));
    EXPECT_LT(timer.elapsed(), 20000); // a hang bound, not a speed check
    // Progress was reported at the halfway mark before the watch gave up.
    EXPECT_TRUE(texts.contains(QStringLiteral("Скачиваем 1.6.0… 50%"))) << texts.join('|').toStdString();
}

// If the replacement script built its command line without quoting, the $(touch pwned) in the
// folder name would create "pwned" in the temporary folder or the working directory. Both are
// checked below.
TEST_F(Update, SuccessfulPreparationAndReplacement) {
    QTemporaryDir root;
    // Quotes, spaces and shell syntax in the paths must reach the script as plain text.
    const QString base = root.path() + QStringLiteral("/it's \"a\" $(touch pwned) dir");
    const QString installed = base + QStringLiteral("/Tessaro");
    const QString mark = base + QStringLiteral("/launched");
    writeFile(installed + QStringLiteral("/.tessaro-portable"), "");
    // The old launcher only records "$0.ran", so starting it by mistake would not produce the
    // "launched" mark.
    writeFile(installed + QStringLiteral("/bin/tessaro"), "#!/bin/sh\necho old > \"$0.ran\"\n", true);
    writeFile(installed + QStringLiteral("/share/tessaro/version"), "1.5.4");

    const std::string zip = newRelease();
    site.on("GET", "/good.zip", bytes(200, zip));
    std::string upper = sha256(zip);
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper); // a digest in upper case matches
    const auto prepared = prepare(info("/good.zip", upper), installed);
    ASSERT_TRUE(prepared) << prepared.error().toStdString();
    EXPECT_EQ(texts.first(), QStringLiteral("Скачиваем 1.6.0…"));
    EXPECT_EQ(texts.last(), QStringLiteral("Устанавливаем…"));
    // The unpacked copy must stay in place for the replacement script, which runs after this
    // process ends.
    EXPECT_EQ(leftovers().size(), 1); // the unpacked copy only; the archive is gone

    EXPECT_EQ(prepared->installed, installed);

    // The script waits for the application to end: here a process about to.
    QProcess quitter;
    // A short-lived sleep stands in for the running application. The script is handed its process
    // id and must not act before it exits.
    quitter.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.5")});
    ASSERT_TRUE(quitter.waitForStarted());
    ASSERT_TRUE(startDetachedScript(
        replacementScript(installed, prepared->package, prepared->tempRoot, quitter.processId())));
    // The mark is still missing right after the start, showing that the script is waiting on the
    // process.
    EXPECT_FALSE(QFile::exists(mark));
    quitter.waitForFinished();
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(mark) && timer.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_EQ(readFile(mark), "new\n");
    EXPECT_EQ(readFile(installed + QStringLiteral("/share/tessaro/version")), "1.6.0");
    // Hidden entries are included so a leftover backup or staged copy would show up. Only the new
    // Tessaro and the mark may remain.
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              (QStringList{"Tessaro", "launched"}));
    EXPECT_FALSE(QFile::exists(root.path() + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    // The script clears the temporary folder itself after starting the new copy, so this polls
    // instead of checking once.
    while (!leftovers().isEmpty() && timer.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_TRUE(leftovers().isEmpty());
}

// Runs a replacement script to its end.
void runScript(const QString &script) {
    QProcess sh;
    // The script runs in the foreground here. The test waits up to 20 seconds and then inspects
    // what the script left.
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(sh.waitForFinished(20000));
}

// Disabled: runs only as the copy of this program that InstallReplacesItsCopyAndQuits starts inside a
// portable install folder: the whole update, then the event loop until the application is asked to quit.
TEST(UpdateInstall, DISABLED_CopyInAnInstallFolder) {
    const QString url = qEnvironmentVariable("TESSARO_TEST_INSTALL_URL");
    // This only runs under InstallReplacesItsCopyAndQuits, which sets the variables read here.
    ASSERT_FALSE(url.isEmpty()) << "started without the install's address";
    // The unpacked release must outlive this process: it goes where the starting test says.
    qputenv("XDG_RUNTIME_DIR", qgetenv("TESSARO_TEST_INSTALL_TEMP"));
    const UpdateInfo release{QStringLiteral("1.6.0"), url, qEnvironmentVariable("TESSARO_TEST_INSTALL_SHA")};
    // A null result means the install succeeded. The event loop must then be asked to quit with
    // code 0; the timer's exit code 3 marks a hang.
    ASSERT_EQ(run(Updater::install(release, [](const QString &) {})), std::nullopt);
    QTimer::singleShot(15000, [] { QCoreApplication::exit(3); }); // never asked to quit: a hang bound
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// The test binary runs outside any folder with the marker, so install first refuses with the
// package-manager message. Then a copy of this binary, placed in a portable folder, runs the whole
// update in a child process.
TEST_F(Update, InstallReplacesItsCopyAndQuits) {
    const std::string zip = newRelease();
    site.on("GET", "/good.zip", bytes(200, zip));
    // This program is no portable copy: it belongs to the package manager.
    EXPECT_EQ(run(Updater::install(info("/good.zip", sha256(zip)), [](const QString &) {})),
              QStringLiteral("Обновите Tessaro через менеджер пакетов"));

    QTemporaryDir root;
    const QString installed = root.path() + QStringLiteral("/Tessaro");
    writeFile(installed + QStringLiteral("/.tessaro-portable"), "");
    const QString copy = installed + QStringLiteral("/bin/net_updater");
    ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/bin")));
    // The copy runs as the install folder's bin/net_updater, so the updater treats that folder as
    // the installed one.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    const QString temp = root.path() + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(temp));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSARO_TEST_INSTALL_URL"), QString::fromStdString(url("/good.zip")));
    env.insert(QStringLiteral("TESSARO_TEST_INSTALL_SHA"), QString::fromStdString(sha256(zip)));
    env.insert(QStringLiteral("TESSARO_TEST_INSTALL_TEMP"), temp);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Only the disabled child test runs in the copy; the flag is needed because its name starts
    // with DISABLED_.
    child.start(copy, {QStringLiteral("--gtest_also_run_disabled_tests"),
                       QStringLiteral("--gtest_filter=UpdateInstall.DISABLED_CopyInAnInstallFolder")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // Output is merged so a failing child's log shows in the failure message.
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();

    // The replacement script took over once the copy had quit, and started the new release.
    const QString mark = root.path() + QStringLiteral("/launched");
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(mark) && timer.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_EQ(readFile(mark), "new\n");
    EXPECT_EQ(readFile(installed + QStringLiteral("/share/tessaro/version")), "1.6.0");
    // The release has no bin/net_updater, so the copy's absence shows that the whole folder was
    // replaced.
    EXPECT_FALSE(QFile::exists(copy));
}

TEST(ReplacementScript, KeepsTheOldCopyWhenTheNewOneCannotMove) {
    QTemporaryDir root;
    const QString installed = root.path() + QStringLiteral("/Tessaro");
    writeFile(installed + QStringLiteral("/.tessaro-portable"), "");
    writeFile(installed + QStringLiteral("/bin/tessaro"), "#!/bin/sh\ntouch \"$0.ran\"\n", true);
    const QString temp = root.path() + QStringLiteral("/tmp");
    QDir().mkpath(temp);
    // The package path does not exist, so moving the new copy in fails.
    runScript(replacementScript(installed, temp + QStringLiteral("/missing/Tessaro"), temp, 999999999));
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(installed + "/bin/tessaro.ran") && timer.elapsed() < 20000)
        QThread::msleep(20);
    // After the failed move the script restores the old copy and starts it again.
    EXPECT_TRUE(QFile::exists(installed + "/bin/tessaro.ran")); // the old copy is started again
    // Only Tessaro remains under root, so the script removed its temporary folder even on failure.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Tessaro"});
}

// The folder lacks .tessaro-portable. Its launcher must stay unchanged, yet the temporary folder
// is still removed, leaving only "usr".
TEST(ReplacementScript, NeverTouchesAFolderWithoutTheMarker) {
    QTemporaryDir root;
    const QString installed = root.path() + QStringLiteral("/usr");
    writeFile(installed + QStringLiteral("/bin/tessaro"), "#!/bin/sh\n", true);
    const QString fresh = root.path() + QStringLiteral("/tmp/Tessaro");
    writeFile(fresh + QStringLiteral("/bin/tessaro"), "#!/bin/sh\n", true);
    runScript(replacementScript(installed, fresh, root.path() + QStringLiteral("/tmp"), 999999999));
    EXPECT_EQ(readFile(installed + QStringLiteral("/bin/tessaro")), "#!/bin/sh\n");
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"usr"});
}

TEST(ShellQuote, SingleQuotedWords) {
    const std::pair<const char *, const char *> cases[] = {
        {"plain", "'plain'"}, {"it's", "'it'\\''s'"}, {"$(x) `y` \"z\"", "'$(x) `y` \"z\"'"}, {"", "''"}};
    for (const auto &[text, quoted] : cases)
        EXPECT_EQ(shellQuote(QString::fromUtf8(text)), QString::fromUtf8(quoted));
}

} // namespace
