#include "secret_store.h"

#include "paths.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace tessaro {

namespace {

// Writes `bytes` to `path` through a fresh 0600 file renamed into place, so the secret is never
// readable by others, not even while it is being written.
bool writePrivateFile(const QString &path, const QByteArray &bytes) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp";
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) break;
        done += n;
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

} // namespace

FileSecretStore::FileSecretStore(QString dir)
    : dir_(std::move(dir)) {}

QString FileSecretStore::pathOf(const QString &key) const {
    return dir_ + QLatin1Char('/') + key + ".secret";
}

QCoro::Task<SecretRead> FileSecretStore::read(QString key) {
    QFile file(pathOf(key));
    if (!file.exists()) co_return std::optional<QString>();
    if (!file.open(QIODevice::ReadOnly)) co_return unexpected(SecretError::unreadable());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) co_return unexpected(SecretError::unreadable());
    co_return std::optional(QString::fromUtf8(bytes));
}

QCoro::Task<> FileSecretStore::write(QString key, QString value) {
    QDir().mkpath(dir_);
    QFile::setPermissions(dir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!writePrivateFile(pathOf(key), value.toUtf8()))
        qWarning("tessaro: cannot save the secret \"%s\" in %s", qPrintable(key), qPrintable(dir_));
    co_return;
}

QCoro::Task<> FileSecretStore::remove(QString key) {
    QFile::remove(pathOf(key));
    co_return;
}

KeyringSecretStore::KeyringSecretStore(QString fallbackDir)
    : file_(std::move(fallbackDir)) {}

namespace {

const QString kService = QStringLiteral("Tessaro");

// A job finishes inside its own signal, so it is deleted from the event loop afterwards.
struct LaterDelete {
    void operator()(QObject *object) const { object->deleteLater(); }
};
template <class Job> using JobPtr = std::unique_ptr<Job, LaterDelete>;

// Runs one keyring job to its end; the job's error tells how it went.
template <class Job>
QCoro::Task<JobPtr<Job>> runJob(const QString &key, std::function<void(Job &)> prepare = {}) {
    JobPtr<Job> job(new Job(kService));
    job->setAutoDelete(false);
    job->setKey(key);
    if (prepare) prepare(*job);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return job;
}

} // namespace

QCoro::Task<SecretRead> KeyringSecretStore::read(QString key) {
    const auto job = co_await runJob<QKeychain::ReadPasswordJob>(key);
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError) co_return std::optional(job->textData());
    SecretRead copy = co_await file_.read(key);
    // A locked keyring or a dismissed prompt may well hold the value; other failures (no bus, no
    // Secret Service) mean no keyring answers, and the file is the store.
    const bool refused = error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser;
    if (refused && copy && !*copy) co_return unexpected(SecretError::unreadable());
    co_return copy;
}

QCoro::Task<> KeyringSecretStore::write(QString key, QString value) {
    const auto job = co_await runJob<QKeychain::WritePasswordJob>(
        key, [&value](QKeychain::WritePasswordJob &j) { j.setTextData(value); });
    if (job->error() == QKeychain::NoError) {
        co_await file_.remove(key); // an older copy saved while the keyring was away
        co_return;
    }
    co_await file_.write(key, value);
}

QCoro::Task<> KeyringSecretStore::remove(QString key) {
    co_await runJob<QKeychain::DeletePasswordJob>(key);
    co_await file_.remove(key);
}

namespace {

std::unique_ptr<SecretStore> &installed() {
    static std::unique_ptr<SecretStore> store;
    return store;
}

} // namespace

SecretStore &secretStore() {
    auto &store = installed();
    if (!store) store = std::make_unique<KeyringSecretStore>(paths::configDir());
    return *store;
}

void setSecretStore(std::unique_ptr<SecretStore> store) {
    installed() = std::move(store);
}

} // namespace tessaro
