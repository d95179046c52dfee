// Installing and removing the service for real, in a sandbox: stand-ins for pkexec and systemctl
// on PATH, and /opt and /etc/systemd/system replaced by the test's folders in a private mount
// namespace (see standins/). The stand-in systemctl starts the installed tessaro-svc, so a
// successful install ends with the real service answering (private network namespace).

#include "helper/helper.h"
#include "qt_print.h"
#include "skip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaro {
namespace {

// Returns an empty array when the file can't be opened, so a missing pid file or call log reads
// like an empty one. stopService then skips the kill, and calls() yields an empty list.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper on failure, so the calling test keeps
// running. The mode is applied after closing, so the permissions given are the final ones the
// install step sees.
void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions mode) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
    f.close();
    f.setPermissions(mode);
}

// Ownership and the low twelve mode bits of a path, so tests can compare against literals such as
// 0755.
struct Stat {
    uint mode; // permission bits
    uint uid, gid;
};

// Uses stat, not lstat, so a symlink is followed, and nullopt means the path doesn't exist.
// Masking with 07777 drops the file-type bits: a folder with st_mode 040755 gives 0755.
std::optional<Stat> statOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return Stat{st.st_mode & 07777, st.st_uid, st.st_gid};
}

class InstallSandbox : public ::testing::Test {
protected:
    // Runs once, before the suite's first test. The flag belongs to the test process and stays set
    // for the rest of its life.
    static void SetUpTestSuite() {
        // The service the stand-in starts outlives the script; it becomes our child so we reap it.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }

    void SetUp() override {
        if (::getuid() != 0 || !QFileInfo(QStringLiteral("/etc/systemd/system")).isDir() ||
            QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            TESSARO_SKIP("needs root, /etc/systemd/system and mount namespaces");
        // QTemporaryDir removes its folder when the fixture is destroyed, taking the sandbox, R,
        // the runtime folder and the log with it.
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path();
        sandbox_ = root_ + "/sandbox";
        resources_ = root_ + "/it's R"; // the quote must survive the script's quoting
        runtime_ = root_ + "/run";
        for (const QString &dir :
             {sandbox_ + "/opt", sandbox_ + "/units", resources_ + "/bin", resources_ + "/geo", runtime_})
            ASSERT_TRUE(QDir().mkpath(dir));
        // Owner-only (0700) like a per-user runtime folder. The tests expect it empty after every
        // install, because the script written there must be removed.
        QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A unit of another program in the same folder is left alone.
        writeFile(sandbox_ + "/units/other.service", "[Service]\n", QFile::ReadOwner | QFile::WriteOwner);
        // The first sources are the real service build, the xray stub and one-line databases whose
        // text lets a later install be told apart from this one.
        putSources(SVC_BINARY, STUB_XRAY, "geoip v1", "geosite v1");

        setEnv("PATH",
               QStringLiteral(TESSARO_SOURCE_DIR "/tests/helper/standins:") + qEnvironmentVariable("PATH"));
        setEnv("TESSARO_RESOURCES", resources_);
        setEnv("TESSARO_SANDBOX", sandbox_);
        setEnv("TESSARO_STANDIN_LOG", root_ + "/calls.log");
        setEnv("XDG_RUNTIME_DIR", runtime_);
        setEnv("XDG_CONFIG_HOME", root_ + "/config"); // the command line's removal switches autostart off
        setEnv("TESSARO_STANDIN_START_SERVICE", "1");
        setEnv("TESSARO_PROBE_ENDPOINTS", "127.0.0.1:9=localhost"); // the service never probes outside
        setEnv("TESSARO_CORE_USER", "daemon"); // an existing account: the user database is left alone
    }

    // Kills the service before restoring variables. A variable that was unset before the test is
    // unset again, not left set to an empty value.
    void TearDown() override {
        stopService();
        for (const auto &[name, value] : saved_)
            value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
    }

    void stopService() {
        const QByteArray pid = readAll(sandbox_ + "/svc.pid").trimmed();
        if (!pid.isEmpty()) {
            ::kill(pid.toInt(), SIGKILL);
            ::waitpid(pid.toInt(), nullptr, 0);
        }
        // WNOHANG yields 0 when children remain but none has exited, and -1 when none remain;
        // either ends the loop.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) { // services stopped by the stand-in
        }
        QFile::remove(sandbox_ + "/svc.pid");
    }

    // Back to an untouched system, the first sources and the stand-ins' default behaviour.
    void freshSandbox() {
        // Stopping first ensures no service from the previous case answers the next case's check.
        stopService();
        QDir(sandbox_ + "/opt").removeRecursively();
        QDir().mkpath(sandbox_ + "/opt");
        for (const QString &file : {unitFile(), sandbox_ + "/enable.count", root_ + "/calls.log"})
            QFile::remove(file);
        putSources(SVC_BINARY, STUB_XRAY, "geoip v1", "geosite v1");
        // Restores the defaults that table cases override. setEnv saves only the value from before
        // the test, so without this a case would inherit the previous case's settings.
        setEnv("PKEXEC_STANDIN_RESULT", "");
        setEnv("SYSTEMCTL_STANDIN_FAIL_ENABLE", "0");
        setEnv("SYSTEMCTL_STANDIN_STATUS", "1");
        setEnv("TESSARO_STANDIN_START_SERVICE", "1");
    }

    // Only the first change of a name is saved, so TearDown restores the pre-test value however
    // often a test sets it. Passing "" sets the variable to empty; it doesn't unset it.
    void setEnv(const char *name, const QString &value) {
        if (!saved_.contains(name))
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv(name, value.toUtf8());
    }

    // Copies the given service and xray builds plus the sing-box stub into R/bin as 0700. The
    // databases are written 0666 so the install test can check that group and other write bits are
    // taken away.
    void putSources(const char *svc, const char *xray, const QByteArray &geoip, const QByteArray &geosite) {
        const auto exe = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const auto worldWritable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                   QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        writeFile(resources_ + "/bin/tessaro-svc", readAll(svc), exe);
        writeFile(resources_ + "/bin/xray", readAll(xray), exe);
        writeFile(resources_ + "/bin/sing-box", readAll(STUB_SING_BOX), exe);
        writeFile(resources_ + "/geo/geoip.dat", geoip, worldWritable);
        writeFile(resources_ + "/geo/geosite.dat", geosite, worldWritable);
    }

    QStringList calls() const {
        return QString::fromUtf8(readAll(root_ + "/calls.log")).split('\n', Qt::SkipEmptyParts);
    }

    QString installed(const QString &name) const { return sandbox_ + "/opt/tessaro/" + name; }
    QString unitFile() const { return sandbox_ + "/units/tessaro-svc.service"; }

    QTemporaryDir tmp_;
    QString root_, sandbox_, resources_, runtime_;
    // Keyed by variable name; nullopt records that the variable was unset before the test.
    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

// Besides the files' contents and modes, the log must hold exactly five lines in order: pkexec
// running a .sh script from the runtime folder, the script folder's mode, then disable,
// daemon-reload and enable. So the old unit is stopped before the reload and the new one is
// enabled last.
TEST_F(InstallSandbox, InstallsFilesUnitAndAStartedService) {
    const auto result = Helper::install();
    ASSERT_TRUE(result.hasValue()) << result.error().code.toStdString();

    for (const char *name : {"tessaro-svc", "xray", "sing-box"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readAll(installed(name)), readAll(resources_ + "/bin/" + name));
        const auto st = statOf(installed(name));
        ASSERT_TRUE(st);
        // Exactly 0755 and root:root for every binary, although each source was 0700.
        EXPECT_EQ(st->mode, 0755u);
        EXPECT_EQ(st->uid, 0u);
        EXPECT_EQ(st->gid, 0u);
    }
    for (const char *name : {"geoip.dat", "geosite.dat"}) {
        SCOPED_TRACE(name);
        const QString path = installed(QStringLiteral("resources/") + name);
        EXPECT_EQ(readAll(path), readAll(resources_ + "/geo/" + name));
        const auto st = statOf(path);
        ASSERT_TRUE(st);
        // Only the write bits are checked: the sources were 0666, and install may keep their read
        // bits.
        EXPECT_EQ(st->mode & 022, 0u) << "group and other write removed";
        EXPECT_EQ(st->uid, 0u);
    }

    // The folder is root's; the documents' folder is readable by the cores' group only.
    const auto folder = statOf(sandbox_ + "/opt/tessaro");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->mode, 0755u);
    EXPECT_EQ(folder->uid, 0u);
    const auto data = statOf(installed("data"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->mode, 0750u);
    EXPECT_EQ(data->uid, 0u);
    EXPECT_EQ(data->gid, 1u) << "the group of the account daemon";

    // The expected unit is the resource template with @OWNER_UID@ replaced by this process's uid,
    // compared byte for byte.
    QByteArray unit = readAll(TESSARO_SOURCE_DIR "/resources/tessaro-svc.service");
    unit.replace("@OWNER_UID@", QByteArray::number(::getuid()));
    EXPECT_EQ(readAll(unitFile()), unit);
    EXPECT_TRUE(unit.contains("Environment=TESSARO_OWNER_UID=" + QByteArray::number(::getuid()) + "\n"));
    const auto unitStat = statOf(unitFile());
    ASSERT_TRUE(unitStat);
    EXPECT_EQ(unitStat->mode, 0644u);
    EXPECT_EQ(unitStat->uid, 0u);

    const QStringList log = calls();
    ASSERT_EQ(log.size(), 5) << log.join('\n').toStdString();
    // The script name between "tessaro-" and ".sh" varies per run, so only its prefix and suffix
    // are checked.
    EXPECT_TRUE(log[0].startsWith("pkexec /bin/sh " + runtime_ + "/tessaro-"));
    EXPECT_TRUE(log[0].endsWith(".sh"));
    EXPECT_EQ(log[1], "script-folder-mode 700");
    EXPECT_EQ(log.mid(2), (QStringList{"systemctl disable --now tessaro-svc", "systemctl daemon-reload",
                                       "systemctl enable --now tessaro-svc"}));
    EXPECT_TRUE(QDir(runtime_).isEmpty()) << "the script and its folder are removed";

    // The installed service is the one this build expects.
    const auto check = Helper::check();
    EXPECT_TRUE(check.hasValue()) << check.error().code.toStdString();
}

// The second install gets the sing-box stub as its xray plus v2 databases, so each replaced file
// differs from the first install's. A changed pid file shows the first service was stopped and
// another started. The unit folder must hold only the foreign unit and one tessaro unit.
TEST_F(InstallSandbox, SecondInstallReplacesEverythingAndLeavesOneUnit) {
    ASSERT_TRUE(Helper::install().hasValue());
    const QByteArray firstPid = readAll(sandbox_ + "/svc.pid");
    putSources(SVC_BINARY, STUB_SING_BOX, "geoip v2", "geosite v2");

    const auto again = Helper::install();
    ASSERT_TRUE(again.hasValue()) << again.error().code.toStdString();
    EXPECT_EQ(readAll(installed("xray")), readAll(STUB_SING_BOX));
    EXPECT_EQ(readAll(installed("resources/geoip.dat")), "geoip v2");
    EXPECT_EQ(readAll(installed("resources/geosite.dat")), "geosite v2");
    EXPECT_EQ(QDir(sandbox_ + "/units").entryList(QDir::Files),
              (QStringList{"other.service", "tessaro-svc.service"}));
    EXPECT_NE(readAll(sandbox_ + "/svc.pid"), firstPid) << "the old service was stopped, a new one started";
    EXPECT_TRUE(Helper::check().hasValue());
}

// A symlink planted at the service folder's path would lead root to copy, chown and later write
// wherever it points.
TEST_F(InstallSandbox, SymlinkAtTheServiceFolderIsReplaced) {
    const QString elsewhere = root_ + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, sandbox_ + "/opt/tessaro"));

    ASSERT_TRUE(Helper::install().hasValue());
    // isSymLink inspects the path itself. isFile on the next line would follow a remaining link
    // and still pass, so this is the check that the link was replaced.
    EXPECT_FALSE(QFileInfo(sandbox_ + "/opt/tessaro").isSymLink());
    EXPECT_TRUE(QFileInfo(installed("tessaro-svc")).isFile());
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "something was written through the link";
    EXPECT_TRUE(Helper::check().hasValue());
}

// Each case starts from freshSandbox, sets its variables and optionally deletes one source. It
// then checks the error code, whether pkexec was reached, the number of enable lines and that the
// runtime folder is empty. Missing sources fail before pkexec, so their log is empty.
TEST_F(InstallSandbox, FailuresAndTheirCodes) {
    const struct {
        const char *name;
        std::map<const char *, QString> env;
        const char *removeSource; // a file taken out of R first
        QString code;             // empty: success
        bool prompted;            // pkexec was called
        // Counts lines containing "systemctl enable". FAIL_ENABLE=1 still succeeds with two calls
        // and =2 fails with two, so install tries enable at most twice.
        int enableCalls;
    } cases[] = {
        {"dialog dismissed", {{"PKEXEC_STANDIN_RESULT", "cancel"}}, nullptr, "cancelled", true, 0},
        {"not authorised", {{"PKEXEC_STANDIN_RESULT", "refuse"}}, nullptr, "install_failed", true, 0},
        {"a core is missing", {}, "bin/sing-box", "cores_missing", false, 0},
        {"a database is missing", {}, "geo/geosite.dat", "cores_missing", false, 0},
        {"service manager refuses once", {{"SYSTEMCTL_STANDIN_FAIL_ENABLE", "1"}}, nullptr, {}, true, 2},
        {"service manager refuses twice",
         {{"SYSTEMCTL_STANDIN_FAIL_ENABLE", "2"}},
         nullptr,
         "install_failed",
         true,
         2},
        // A step ending with pkexec's own "dismissed" status still reads as a failed install.
        {"a step ends with 126",
         {{"SYSTEMCTL_STANDIN_FAIL_ENABLE", "2"}, {"SYSTEMCTL_STANDIN_STATUS", "126"}},
         nullptr,
         "install_failed",
         true,
         2},
        {"the new service never answers",
         {{"TESSARO_STANDIN_START_SERVICE", ""}},
         nullptr,
         "service_missing",
         true,
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture object and one SetUp, so each needs its own reset here.
        freshSandbox();
        for (const auto &[name, value] : c.env)
            setEnv(name, value);
        if (c.removeSource) {
            ASSERT_TRUE(QFile::remove(resources_ + "/" + c.removeSource));
        }

        const auto result = Helper::install();
        if (c.code.isEmpty()) {
            EXPECT_TRUE(result.hasValue()) << result.error().code.toStdString();
        } else {
            ASSERT_FALSE(result.hasValue());
            EXPECT_EQ(result.error().code, c.code);
        }
        const QStringList log = calls();
        // When prompted, the pkexec line must come first; an empty log counts as not prompted.
        EXPECT_EQ(!log.isEmpty() && log[0].startsWith("pkexec "), c.prompted) << log.join('\n').toStdString();
        // filter matches substrings; "systemctl disable" lines don't contain "systemctl enable",
        // so they aren't counted.
        EXPECT_EQ(log.filter("systemctl enable").size(), c.enableCalls);
        // /opt must stay empty only when pkexec was never reached or was dismissed. Other failures
        // may have written files before the step that failed.
        if (!c.prompted || c.code == "cancelled") {
            EXPECT_TRUE(QDir(sandbox_ + "/opt").isEmpty()) << "nothing on the system touched";
        }
        EXPECT_TRUE(QDir(runtime_).isEmpty()) << "the script is removed in every case";
    }
}

// After a real install, a folder with a quote and a space in its name is marked with
// .tessaro-portable. uninstallEverything removes the service, its unit, the cores' account and the
// firewall table, but not that folder, since the test program doesn't run from it. The removal
// script made for that folder then deletes it and leaves its parent.
TEST_F(InstallSandbox, RemovalTakesTheServiceAndOnlyAMarkedInstallFolder) {
    ASSERT_TRUE(Helper::install().hasValue());
    const QString app = root_ + "/apps/Tessaro it's";
    ASSERT_TRUE(QDir().mkpath(app + "/bin"));
    writeFile(app + "/.tessaro-portable", "", QFile::ReadOwner | QFile::WriteOwner);

    // The test program itself lives in no marked folder: only the service goes.
    ASSERT_TRUE(Helper::uninstallEverything().hasValue());
    EXPECT_FALSE(QFileInfo::exists(sandbox_ + "/opt/tessaro"));
    EXPECT_FALSE(QFileInfo::exists(unitFile()));
    EXPECT_TRUE(QFileInfo::exists(sandbox_ + "/units/other.service"));
    EXPECT_TRUE(QFileInfo::exists(app));
    EXPECT_TRUE(calls().contains("systemctl disable --now tessaro-svc"));
    EXPECT_TRUE(calls().contains("userdel daemon")) << "the cores' account goes with the service";
    EXPECT_TRUE(calls().contains("nft -f - table inet tessaro;delete table inet tessaro;"))
        << "a firewall table left by a crashed service goes too";
    // With the unit removed and the service stopped, check reports service_missing.
    EXPECT_EQ(Helper::check().error().code, "service_missing") << "the service was stopped";

    // A self-contained install folder is removed with it, whatever its name holds.
    ASSERT_TRUE(Helper::runAsAdmin(Helper::removalScript(app)).hasValue());
    EXPECT_FALSE(QFileInfo::exists(app));
    EXPECT_TRUE(QFileInfo::exists(root_ + "/apps"));
}

// The exit code of one tool run, or -1 when it didn't exit normally, with its decoded stdout and
// stderr.
struct CtlRun {
    int code;
    QString out, err;
};

// Waits up to 60 seconds for the command-line tool; a crash or a signal yields code -1.
CtlRun tessaroctl(const QStringList &args) {
    QProcess p;
    p.start(TESSAROCTL, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Runs the command-line tool as separate processes in the same sandbox. Install prints the install
// prompt first, then ping, status and take-exit get the live service's replies. Uninstall prints
// the removal prompt and removes /opt/tessaro and the autostart entry under XDG_CONFIG_HOME. A
// later stop and a cancelled install both exit with 3 and print the error code on stderr.
TEST_F(InstallSandbox, CommandLineInstallsAndRemoves) {
    const QString autostart = root_ + "/config/autostart/pro.tessaro.mac.desktop";
    ASSERT_TRUE(QDir().mkpath(root_ + "/config/autostart"));
    writeFile(autostart, "[Desktop Entry]\n", QFile::ReadOwner | QFile::WriteOwner);

    const CtlRun install = tessaroctl({"svc", "install"});
    EXPECT_EQ(install.code, 0) << install.err.toStdString();
    EXPECT_TRUE(install.out.startsWith(QString::fromUtf8(Helper::kInstallPrompt) + "\n"));
    EXPECT_TRUE(QFileInfo::exists(unitFile()));

    const CtlRun ping = tessaroctl({"svc", "ping"});
    EXPECT_EQ(ping.code, 0);
    EXPECT_EQ(ping.out, "{\"ok\":true,\"version\":\"0.17.0\"}\n");
    const CtlRun status = tessaroctl({"svc", "status"});
    EXPECT_EQ(status.out, "{\"guard\":\"off\",\"ok\":true,\"respawns\":0,\"running\":false}\n");
    const CtlRun takeExit = tessaroctl({"svc", "take-exit"});
    EXPECT_EQ(takeExit.out, "{\"exit\":null,\"ok\":true}\n");

    const CtlRun uninstall = tessaroctl({"svc", "uninstall"});
    EXPECT_EQ(uninstall.code, 0) << uninstall.err.toStdString();
    EXPECT_TRUE(uninstall.out.startsWith(QString::fromUtf8(Helper::kRemovePrompt) + "\n"));
    EXPECT_FALSE(QFileInfo::exists(sandbox_ + "/opt/tessaro"));
    EXPECT_FALSE(QFileInfo::exists(autostart));

    const CtlRun gone = tessaroctl({"svc", "stop"});
    EXPECT_EQ(gone.code, 3);
    EXPECT_EQ(gone.err, "tessaroctl: service_missing\n");

    setEnv("PKEXEC_STANDIN_RESULT", "cancel");
    const CtlRun cancelled = tessaroctl({"svc", "install"});
    EXPECT_EQ(cancelled.code, 3);
    EXPECT_EQ(cancelled.err, "tessaroctl: cancelled\n");
}

} // namespace
} // namespace tessaro
