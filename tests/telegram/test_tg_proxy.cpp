// The Telegram proxy manager against the stand-in tgws (private PID and network namespaces, so its
// `pkill -x tgws` and port 1443 reach nothing outside this run).

#include "telegram/tg_proxy.h"

#include "../helper/qt_print.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaro {
namespace {

using namespace std::chrono_literals;

// Two generous bounds: how long a restart (3 s) may take at most, and how long to watch for one
// that must not come.
constexpr int kRestartBoundMs = 10000;
// 4500 ms is 1.5 s past the 3 s restart delay, so a restart that was due would have been recorded
// within it.
constexpr int kNoRestartWatchMs = 4500;

// One line of the stub's record file: the first word is the process id and the remaining
// space-separated words are its arguments. An argument holding a space would therefore be split.
struct Launch {
    pid_t pid;
    QStringList args;
};

class TgProxyTest : public ::testing::Test {
protected:
    // Puts the data and state folders under the temporary home and makes TgProxy find the stub
    // tgws through TESSARO_RESOURCES. The stub records each launch in home_/launches.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        setEnv("XDG_DATA_HOME", home_.path() + "/data");
        setEnv("XDG_STATE_HOME", home_.path() + "/state");
        setEnv("TESSARO_RESOURCES", TGWS_RESOURCES);
        setEnv("TGWS_STUB_RECORD", home_.path() + "/launches");
    }
    // Restores each variable to its value from before the test, unsetting any that were absent. It
    // then kills any stub still running so that none outlives its test.
    void TearDown() override {
        for (const auto &[name, value] : saved_)
            value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
        QProcess::execute("/usr/bin/pkill", {"-x", "tgws"});
    }

    // Only the first call for a name records the old value. Setting a name twice, as
    // MissingProgramStartsNothing does after SetUp, still restores the value from before the test.
    void setEnv(const char *name, const QString &value) {
        if (!saved_.contains(name))
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv(name, value.toUtf8());
    }

    QString configFile() const { return home_.path() + "/data/Tessaro/telegram.json"; }

    void writeConfig(const QByteArray &text) {
        QDir().mkpath(home_.path() + "/data/Tessaro");
        QFile f(configFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QByteArray readConfig() const {
        QFile f(configFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A missing record file means no launches yet, and each non-empty line becomes one Launch.
    QList<Launch> launches() const {
        QFile f(home_.path() + "/launches");
        QList<Launch> result;
        if (!f.open(QIODevice::ReadOnly)) return result;
        for (const QString &line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
            QStringList words = line.split(' ');
            result.append({pid_t(words.takeFirst().toInt()), words});
        }
        return result;
    }

    // qWaitFor keeps the event loop running while it polls. TgProxy needs that loop to receive
    // process exit notices and to fire its restart timer.
    bool waitForLaunches(qsizetype n, int ms = kRestartBoundMs) {
        return QTest::qWaitFor([&] { return launches().size() >= n; }, ms);
    }

    // Runs the event loop for `ms` and reports whether any launch beyond `n` happened meanwhile.
    bool quietFor(qsizetype n, int ms = kNoRestartWatchMs) {
        QTest::qWait(ms);
        // The check is equality, not at-least, so any launch in the window makes this false.
        return launches().size() == n;
    }

    // A process counts as alive when its /proc stat file opens and does not show state Z after the
    // parenthesis closing its name. Once the process is reaped, the file is gone.
    static bool alive(pid_t pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z");
    }

    // Connects to the stub on the proxy's loopback port and sends "exit N" on one line, so the
    // stub ends by itself with that code. MSG_NOSIGNAL stops a closed peer from raising SIGPIPE in
    // the test.
    static void tellToExit(int code) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(TgProxy::kPort);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        const std::string msg = "exit " + std::to_string(code) + "\n";
        ::send(fd, msg.data(), msg.size(), MSG_NOSIGNAL);
        ::close(fd);
    }

    QTemporaryDir home_;
    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

// Matches exactly 32 lower-case hex digits, the form of a secret TgProxy makes itself.
bool freshSecret(const QString &s) {
    return QRegularExpression("^[0-9a-f]{32}$").match(s).hasMatch();
}

// Only a file with a bool enabled and a 32-digit hex secret is kept as written, upper-case digits
// included. Any other secret is replaced and the file is rewritten compactly. A bool enabled
// survives a bad secret, as the 31-digit case keeps true, while a missing, non-bool or unparsable
// value gives false.
TEST_F(TgProxyTest, ConfigurationFileAndSecretRules) {
    const QString upper = "0123456789ABCDEFabcdef0123456789";
    const struct {
        const char *name;
        std::optional<QByteArray> file; // absent: no file
        bool enabled;
        bool keepsSecret; // the file's secret stays and the file is not rewritten
    } cases[] = {
        {"no file", std::nullopt, false, false},
        {"valid, some digits upper case",
         R"({ "secret": "0123456789ABCDEFabcdef0123456789", "enabled": true })", true, true},
        {"31 digits", R"({"enabled":true,"secret":"0123456789abcdef0123456789abcde"})", true, false},
        {"a g in it", R"({"enabled":false,"secret":"0123456789abcdef0123456789abcdeg"})", false, false},
        {"33 digits", R"({"enabled":true,"secret":"0123456789abcdef0123456789abcdef0"})", true, false},
        {"enabled missing", R"({"secret":"0123456789abcdef0123456789abcdef"})", false, false},
        {"enabled not a bool", R"({"enabled":"true","secret":"0123456789abcdef0123456789abcdef"})", false,
         false},
        {"not JSON", "enabled=1", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(configFile());
        if (c.file) writeConfig(*c.file);

        const TgProxy proxy;
        EXPECT_EQ(proxy.config.enabled, c.enabled);
        EXPECT_EQ(proxy.file(), configFile());
        if (c.keepsSecret) {
            EXPECT_EQ(proxy.config.secret, upper);
            EXPECT_EQ(readConfig(), *c.file) << "not rewritten";
        } else {
            EXPECT_TRUE(freshSecret(proxy.config.secret)) << proxy.config.secret.toStdString();
            EXPECT_EQ(readConfig(), QStringLiteral(R"({"enabled":%1,"secret":"%2"})")
                                        .arg(c.enabled ? "true" : "false", proxy.config.secret)
                                        .toUtf8());
        }
        EXPECT_EQ(proxy.link(), "tg://proxy?server=127.0.0.1&port=1443&secret=dd" + proxy.config.secret);
        // The secret, once made, stays across launches.
        EXPECT_EQ(TgProxy().config.secret, proxy.config.secret);
    }
}

TEST_F(TgProxyTest, SaveWritesTheSwitch) {
    TgProxy proxy;
    proxy.config.enabled = true;
    proxy.save();
    EXPECT_EQ(TgProxy().config.enabled, true);
    EXPECT_FALSE(QFile::exists(configFile() + ".tmp"));
    // The proxy secret and its folder are the owner's alone.
    EXPECT_EQ(QFile::permissions(configFile()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // Qt reports the owner bits again as user bits when the test runs as the owner. These sets
    // therefore mean mode 0600 for the file and 0700 for its folder.
    EXPECT_EQ(QFile::permissions(QFileInfo(configFile()).absolutePath()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                  QFile::ExeUser);
}

TEST_F(TgProxyTest, SpawnRunsTheProxyWithItsCommandLine) {
    TgProxy proxy;
    proxy.config.enabled = true;
    proxy.spawn();
    ASSERT_TRUE(proxy.running());
    ASSERT_TRUE(waitForLaunches(1));
    const QString log = home_.path() + "/state/Tessaro/logs/tgws.log";
    // The command line is fixed: loopback host, port 1443, the config's secret, a log in the state
    // folder's logs with --log-max-mb 2, and --no-secure last.
    EXPECT_EQ(launches()[0].args,
              (QStringList{"--host", "127.0.0.1", "--port", "1443", "--secret", proxy.config.secret,
                           "--log-file", log, "--log-max-mb", "2", "--no-secure"}));
    EXPECT_TRUE(QFile::exists(log)) << "the log folder was created";
    proxy.stop();
}

TEST_F(TgProxyTest, RestartsThreeSecondsAfterAnExitWhileEnabled) {
    TgProxy proxy;
    proxy.config.enabled = true;
    proxy.spawn();
    ASSERT_TRUE(waitForLaunches(1));

    // Killed from outside.
    QElapsedTimer since;
    since.start();
    ::kill(launches()[0].pid, SIGKILL);
    ASSERT_TRUE(waitForLaunches(2));
    // 2500 ms rather than 3000 leaves room for timer slack while still showing that the restart
    // waited.
    EXPECT_GE(since.elapsed(), 2500) << "not before the restart delay";

    // Ending by itself, with success.
    tellToExit(0);
    // A clean exit is also restarted while enabled, and the one-second quiet window shows it
    // happens only once.
    ASSERT_TRUE(waitForLaunches(3));
    EXPECT_TRUE(quietFor(3, 1000));
    EXPECT_TRUE(proxy.running());
    proxy.stop();
}

TEST_F(TgProxyTest, NoRestartAfterStopOrWhileDisabled) {
    {
        SCOPED_TRACE("stop right after spawn");
        TgProxy proxy;
        proxy.config.enabled = true;
        proxy.spawn();
        proxy.stop();
        EXPECT_FALSE(proxy.running());
        QTest::qWait(kNoRestartWatchMs);
        for (const auto &l : launches())
            EXPECT_FALSE(alive(l.pid));
        // At most one launch, because the stub may be stopped before it records itself.
        EXPECT_LE(launches().size(), 1);
    }
    QFile::remove(home_.path() + "/launches");
    {
        SCOPED_TRACE("exit while disabled");
        TgProxy proxy;
        proxy.config.enabled = false;
        proxy.spawn();
        ASSERT_TRUE(waitForLaunches(1));
        tellToExit(0);
        EXPECT_TRUE(quietFor(1));
        EXPECT_FALSE(proxy.running());
    }
    QFile::remove(home_.path() + "/launches");
    {
        SCOPED_TRACE("switched off during the delay");
        TgProxy proxy;
        proxy.config.enabled = true;
        proxy.spawn();
        ASSERT_TRUE(waitForLaunches(1));
        tellToExit(0);
        QTest::qWait(1000);
        // The proxy is switched off one second into the delay, so the pending restart finds it
        // disabled and launches nothing.
        proxy.config.enabled = false;
        EXPECT_TRUE(quietFor(1));
    }
}

TEST_F(TgProxyTest, OnlyTheNewestProcessIsRestarted) {
    TgProxy proxy;
    proxy.config.enabled = true;
    proxy.spawn();
    ASSERT_TRUE(waitForLaunches(1));
    const pid_t first = launches()[0].pid;

    // The first process ends because of the newer spawn; its notice belongs to an old generation.
    proxy.spawn();
    ASSERT_TRUE(waitForLaunches(2));
    // No third launch appears, so the exit of the first process, caused by the second spawn, was
    // not restarted.
    EXPECT_TRUE(quietFor(2));
    EXPECT_FALSE(alive(first));
    EXPECT_TRUE(alive(launches()[1].pid));
    proxy.stop();
}

TEST_F(TgProxyTest, SpawnEndsAProxyLeftFromAnEarlierRun) {
    QProcess leftover;
    // This stub is started outside TgProxy on the same port and stands for a proxy from an earlier
    // run.
    leftover.start(QStringLiteral(TGWS_RESOURCES "/bin/tgws"), {"--host", "127.0.0.1", "--port", "1443"});
    ASSERT_TRUE(waitForLaunches(1));

    TgProxy proxy;
    proxy.config.enabled = true;
    proxy.spawn();
    EXPECT_TRUE(leftover.waitForFinished(5000));
    // The port may still have been held for a moment: then the proxy comes up on its restart.
    ASSERT_TRUE(waitForLaunches(2));
    // Arguments 4 and 5 are --secret and its value, so the last launch is the proxy's own and not
    // the leftover.
    EXPECT_EQ(launches().last().args.mid(4, 2), (QStringList{"--secret", proxy.config.secret}));
    proxy.stop();
}

TEST_F(TgProxyTest, MissingProgramStartsNothing) {
    // An empty resources folder holds no tgws program, so spawn starts nothing and no launch is
    // recorded within half a second.
    setEnv("TESSARO_RESOURCES", home_.path() + "/empty");
    TgProxy proxy;
    proxy.config.enabled = true;
    proxy.spawn();
    EXPECT_FALSE(proxy.running());
    EXPECT_TRUE(quietFor(0, 500));
}

} // namespace
} // namespace tessaro
