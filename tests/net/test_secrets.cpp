// The token's secret store, the machine identifier and the device identifier derived from it.

#include "net_test_env.h"

#include "net/device_id.h"
#include "platform/machine_id.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/stat.h>

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// The stored value, or "(unreadable)".
std::optional<QString> readOf(SecretStore &store, const QString &key) {
    // A failed read maps to the marker text, so it can never equal nullopt or a real value.
    const SecretRead read = run(store.read(key));
    return read ? *read : QStringLiteral("(unreadable)");
}

// Writes twice to check overwriting and non-ASCII text, requires the backing file to be exactly
// mode 0600, then checks that remove deletes the file and later reads give nullopt.
void expectPrivateRoundTrip(SecretStore &store, const QString &file) {
    run(store.write(QStringLiteral("token"), QStringLiteral("first")));
    run(store.write(QStringLiteral("token"), QStringLiteral("sëcond")));
    EXPECT_EQ(readOf(store, QStringLiteral("token")), QStringLiteral("sëcond"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    run(store.remove(QStringLiteral("token")));
    EXPECT_EQ(readOf(store, QStringLiteral("token")), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(SecretStore, FileIsReadableOnlyByTheUser) {
    QTemporaryDir dir;
    FileSecretStore store(dir.path() + QStringLiteral("/conf"));
    expectPrivateRoundTrip(store, store.pathOf(QStringLiteral("token")));
    EXPECT_EQ(readOf(store, QStringLiteral("never")), std::nullopt);
}

TEST(SecretStore, AFileThatCannotBeReadIsNotAnAbsentValue) {
    QTemporaryDir dir;
    FileSecretStore store(dir.path());
    // A folder where the file should be: there, but not readable as a value (root reads any file).
    ASSERT_TRUE(QDir().mkpath(store.pathOf(QStringLiteral("token"))));
    const SecretRead read = run(store.read(QStringLiteral("token")));
    ASSERT_FALSE(read);
    // A directory in place of the file makes read fail with unreadable instead of succeeding with
    // no value.
    EXPECT_EQ(read.error(), SecretError::unreadable());
}

TEST(SecretStore, KeyringFallsBackToTheFileWhenNoKeyringAnswers) {
    QTemporaryDir dir;
    KeyringSecretStore store(dir.path()); // no session bus in tests: no keyring
    expectPrivateRoundTrip(store, dir.path() + QStringLiteral("/token.secret"));
}

TEST(MachineId, FileElseOneInstallId) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/machine-id");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789abcdef0123456789abcdef\n");
    f.close();
    MemoryStore store;
    // A readable machine-id file is used with its trailing newline trimmed, and nothing is written
    // to the store.
    EXPECT_EQ(machineID(store, file), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(store.values.isEmpty());

    const QString missing = dir.path() + QStringLiteral("/none");
    // Without the file, an upper-case UUID is made and kept under installId: the same store gives
    // it back, and removing installId makes a new one.
    const QString made = machineID(store, missing);
    EXPECT_TRUE(QUuid::fromString(made).isNull() == false && made == made.toUpper()) << made.toStdString();
    EXPECT_EQ(machineID(store, missing), made);
    store.remove(QStringLiteral("installId"));
    EXPECT_NE(machineID(store, missing), made);
}

TEST(Hwid, StableThirtyTwoHexDigits) {
    MemoryStore store;
    const QString id = hwid(store);
    // hwid gives 32 lower-case characters and the same value each time for the same store.
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(hwid(store), id);
}

} // namespace
