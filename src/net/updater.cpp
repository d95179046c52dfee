/*
 * Self-update in stages: check fetches the website's manifest and reports an update only when its
 * version is newer than kOwnVersion; prepare downloads the archive under a stall watch, checks its
 * SHA-256 and unpacks it on a worker thread into a private folder; install hands that folder to
 * the replacement script, starts it detached and queues the quit the script waits for.
 */
#include "updater.h"

#include "http.h"
#include "update_swap.h"
#include "web_origin.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace tessaro {

namespace {

// Messages returned as the error of prepare and install, shown to the user as they stand.
const QString kBadUrl = QStringLiteral("Неверная ссылка обновления");
const QString kPackageManager = QStringLiteral("Обновите Tessaro через менеджер пакетов");
const QString kDownloadFailed =
    QStringLiteral("Не удалось скачать обновление — проверьте интернет и попробуйте ещё раз");
const QString kUnreadable = QStringLiteral("Не удалось прочитать обновление");
const QString kCorrupt = QStringLiteral("Файл обновления повреждён — попробуйте позже");
const QString kUnpackFailed = QStringLiteral("Не удалось распаковать обновление");
const QString kLaunchFailed = QStringLiteral("Не удалось запустить установку");

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The file's SHA-256 as lower-case hex; absent when it cannot be read.
std::optional<QString> sha256Of(const QString &path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

// Removes a downloaded archive, together with the private folder it was saved in, at scope end.
struct DownloadCleanup {
    QString archive;
    // Removes the archive's whole parent folder, so that folder must hold nothing but what
    // download put there.
    ~DownloadCleanup() { QDir(QFileInfo(archive).path()).removeRecursively(); }
};

} // namespace

// Unparseable text or a non-object gives an empty object, so every key is missing and the result
// is absent; extra keys are ignored and the digest's form is not checked here.
std::optional<UpdateInfo> UpdateInfo::fromJson(const QByteArray &bytes) {
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    const QJsonValue version = o.value(QLatin1String("version"));
    const QJsonValue url = o.value(QLatin1String("url"));
    const QJsonValue sha256 = o.value(QLatin1String("sha256"));
    if (!version.isString() || !url.isString() || !sha256.isString()) return std::nullopt;
    return UpdateInfo{version.toString(), url.toString(), sha256.toString()};
}

QCoro::Task<UpdateCheck> Updater::check() {
    const QUrl url = webUrl(QString::fromLatin1(kManifestPath));
    if (!url.isValid()) co_return unexpected(QStringLiteral("unreachable"));
    ReplyPtr reply(network().get(makeRequest(url, kManifestTimeout, true)));
    co_await reply.get();
    if (isTransportError(*reply)) co_return unexpected(QStringLiteral("unreachable"));
    const auto info = UpdateInfo::fromJson(reply->readAll());
    if (!info) co_return unexpected(QStringLiteral("bad_manifest"));
    // Being up to date is a success with no value, kept apart from the "unreachable" and
    // "bad_manifest" errors.
    if (!isNewer(info->version, QString::fromLatin1(kOwnVersion))) co_return std::optional<UpdateInfo>();
    co_return info;
}

// Compares dot-separated parts as integers, missing ones as 0: "1.10" against "1.9" is newer since
// 10 > 9; "1.2" against "1.2.0" is equal, so false. Non-numeric parts read as 0.
bool Updater::isNewer(const QString &a, const QString &than) {
    const QStringList x = a.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList y = than.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qint64 p = i < x.size() ? x[i].toLongLong() : 0;
        const qint64 q = i < y.size() ? y[i].toLongLong() : 0;
        if (p != q) return p > q;
    }
    return false;
}

QCoro::Task<std::optional<QString>> Updater::download(QUrl url, std::function<void(int)> progress,
                                                      DownloadWatch watch) {
    // Each download gets its own private folder; every failure below removes it, and on success it
    // is left for the caller.
    const QString dir = paths::makePrivateTempDir();
    if (dir.isEmpty()) co_return std::nullopt;
    const QString destination = dir + QStringLiteral("/tessaro-") + newId() + QStringLiteral(".zip");
    QFile file(destination);
    if (!file.open(QIODevice::WriteOnly)) {
        QDir(dir).removeRecursively();
        co_return std::nullopt;
    }

    ReplyPtr reply(network().get(makeRequest(url, kArchiveTimeout, true)));
    // Counted here rather than from downloadProgress, which Qt holds back between bursts.
    qint64 received = 0;
    bool written = true;
    // Chunks go to the file as they arrive; a short write only clears written, and the download
    // runs on until that is checked at the end.
    QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        written = written && file.write(chunk) == chunk.size();
    });

    // The stall watch: a byte count that has not moved for longer than the limit cancels the download.
    qint64 bytes = -1;
    QElapsedTimer changed;
    changed.start();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (received != bytes) {
            bytes = received;
            changed.restart();
        }
        if (changed.elapsed() > watch.stall.count()) {
            // Queued: aborting finishes the reply, which resumes this coroutine and ends the timer.
            timer.stop();
            QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
            return;
        }
        // Without a Content-Length the header reads 0 and no progress is reported; with one, 512
        // of 2048 bytes gives 25.
        const qint64 expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (expected >= 1 && progress) progress(int(received * 100 / expected));
    });
    timer.start(watch.tick);
    co_await reply.get();
    timer.stop();

    // Bytes that arrived with the finish but were not yet delivered through readyRead.
    if (reply->isOpen()) {
        const QByteArray rest = reply->readAll();
        written = written && file.write(rest) == rest.size();
    }
    file.close();
    // A stall abort ends with an error, and any status but 200 counts as failure too.
    if (reply->error() != QNetworkReply::NoError || httpStatus(*reply) != 200 || !written ||
        file.error() != QFile::NoError) {
        QDir(dir).removeRecursively();
        co_return std::nullopt;
    }
    co_return destination;
}

QCoro::Task<Expected<PreparedUpdate, QString>> Updater::prepare(UpdateInfo info,
                                                                std::function<void(QString)> progress,
                                                                std::optional<QString> installed,
                                                                DownloadWatch watch) {
    const QUrl url(info.url, QUrl::StrictMode);
    if (!url.isValid()) co_return unexpected(kBadUrl);
    if (!installed) co_return unexpected(kPackageManager);

    const QString downloading = QStringLiteral("Скачиваем ") + info.version + QStringLiteral("…");
    progress(downloading);
    const auto archive = co_await download(
        url, [&](int percent) { progress(downloading + QLatin1Char(' ') + QString::number(percent) + '%'); },
        watch);
    if (!archive) co_return unexpected(kDownloadFailed);

    // Declared only once the archive exists, so the archive and its folder go on every return
    // below, success included; the unpacked copy lives under tempRoot instead.
    const DownloadCleanup cleanup{*archive};
    const auto digest = sha256Of(*archive);
    if (!digest) co_return unexpected(kUnreadable);
    // The computed digest is already lower-case, so lowering the manifest's makes the comparison
    // case-insensitive.
    if (*digest != info.sha256.toLower()) co_return unexpected(kCorrupt);
    progress(QStringLiteral("Устанавливаем…"));

    const QString tempRoot = paths::makePrivateTempDir();
    const QString folder = tempRoot + QStringLiteral("/tessaro-update-") + newId();
    const QString package = folder + QLatin1Char('/') + QLatin1String(kPackageFolder);
    bool unpacked = false;
    // The unpack runs on a pool thread so the event loop stays free; an empty tempRoot or a failed
    // mkpath leaves unpacked false.
    if (!tempRoot.isEmpty() && QDir().mkpath(folder)) {
        // Named, not a temporary inside co_await: GCC 12 mis-destroys such temporaries.
        QFuture<bool> unpacking = QtConcurrent::run(unpackZip, *archive, folder);
        unpacked = co_await unpacking;
    }
    // The top folder itself, never a link: the replacement moves it over the installed copy.
    const QFileInfo top(package);
    if (!unpacked || top.isSymLink() || !top.isDir()) {
        // On success tempRoot is kept, because the replacement script removes it after the swap.
        if (!tempRoot.isEmpty()) QDir(tempRoot).removeRecursively();
        co_return unexpected(kUnpackFailed);
    }
    co_return PreparedUpdate{*installed, package, tempRoot};
}

QCoro::Task<std::optional<QString>> Updater::install(UpdateInfo info, std::function<void(QString)> progress) {
    const auto prepared = co_await prepare(std::move(info), std::move(progress), paths::installDir());
    if (!prepared) co_return prepared.error();
    const QString script = replacementScript(prepared->installed, prepared->package, prepared->tempRoot,
                                             QCoreApplication::applicationPid());
    if (!startDetachedScript(script)) co_return kLaunchFailed;
    // Queued so this coroutine returns first; the already running script waits for this process to
    // end before swapping. If the script failed to start, the application stays open.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    co_return std::nullopt;
}

} // namespace tessaro
