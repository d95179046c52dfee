#include "tg_proxy.h"

#include "core/json_util.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <sys/stat.h>

namespace tessaro {
namespace {

constexpr int kRestartDelayMs = 3000;
constexpr int kEndGraceMs = 1000; // at destruction, for a terminated proxy to end by itself
constexpr int kSecretBytes = 16;
constexpr const char *kLogFile = "tgws.log";
constexpr const char *kLogMaxMb = "2";

std::optional<TgProxy::Config> readConfig(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonValue enabled = o.value(QLatin1String("enabled"));
    const QJsonValue secret = o.value(QLatin1String("secret"));
    if (!enabled.isBool() || !secret.isString()) return std::nullopt;
    return TgProxy::Config{enabled.toBool(), secret.toString()};
}

bool validSecret(const QString &secret) {
    if (secret.size() != 2 * kSecretBytes) return false;
    return std::all_of(secret.begin(), secret.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

QString newSecret() {
    quint32 words[kSecretBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), kSecretBytes).toHex());
}

} // namespace

TgProxy::TgProxy(Keeping keeping, QObject *parent)
    : QObject(parent) {
    if (keeping == Keeping::file) file_ = paths::appSupportDir() + QLatin1String("/telegram.json");
    if (!file_.isEmpty()) config = readConfig(file_).value_or(Config{});
    if (validSecret(config.secret)) return;
    config.secret = newSecret();
    save();
}

TgProxy::~TgProxy() {
    stop();
    for (QProcess *p : findChildren<QProcess *>())
        p->waitForFinished(kEndGraceMs);
}

void TgProxy::save() const {
    if (file_.isEmpty()) return;
    // Atomic replace: a torn file would cost the user the secret Telegram Desktop has stored.
    QSaveFile f(file_);
    if (!f.open(QIODevice::WriteOnly)) return;
    // The proxy secret: the owner's alone (a new file would otherwise take its mode from the umask).
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QJsonObject o{{"enabled", config.enabled}, {"secret", config.secret}};
    f.write(jsonBytes(o));
    f.commit();
}

QString TgProxy::link() const {
    // "dd" marks the secret as one with padded framing.
    return QStringLiteral("tg://proxy?server=%1&port=%2&secret=dd%3")
        .arg(QLatin1String(kHost))
        .arg(kPort)
        .arg(config.secret);
}

void TgProxy::stop() {
    ++generation_;
    if (!process_) return;
    process_->terminate();
    process_ = nullptr; // the object goes away once the process has ended (processEnded)
}

void TgProxy::spawn() {
    stop();
    // A proxy left over from an earlier run of the application would hold the port.
    QProcess::execute(QStringLiteral("/usr/bin/pkill"), {QStringLiteral("-x"), QStringLiteral("tgws")});
    const QString resources = paths::resourcesDir();
    if (resources.isEmpty()) return;
    const QString logs = paths::makeLogsDir();

    auto *process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setProgram(resources + QLatin1String("/bin/tgws"));
    // Its log file is created by the proxy itself: only the user may read it.
    process->setChildProcessModifier([] { ::umask(077); });
    process->setArguments({QStringLiteral("--host"), QLatin1String(kHost), QStringLiteral("--port"),
                           QString::number(kPort), QStringLiteral("--secret"), config.secret,
                           QStringLiteral("--log-file"), logs + QLatin1Char('/') + QLatin1String(kLogFile),
                           QStringLiteral("--log-max-mb"), QLatin1String(kLogMaxMb),
                           QStringLiteral("--no-secure")});
    const quint64 generation = generation_;
    connect(process, &QProcess::finished, this, [this, process, generation] {
        process->deleteLater();
        processEnded(generation);
    });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return;
    }
    process_ = process;
}

void TgProxy::processEnded(quint64 generation) {
    if (generation != generation_) return; // stopped, or replaced by a newer spawn
    process_ = nullptr;
    if (!config.enabled) return;
    QTimer::singleShot(kRestartDelayMs, this, [this, generation] {
        if (generation == generation_ && config.enabled) spawn();
    });
}

} // namespace tessaro
