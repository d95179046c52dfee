#pragma once
// Self-update: the website's manifest, a watched download, its digest, the unpacked folder, and a
// detached script that swaps the install folder once the application has quit.

#include "core/expected.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace tessaro {

struct UpdateInfo {
    QString version; // dot-separated numbers
    QString url;     // the zip archive
    QString sha256;  // hex, compared case-insensitively

    bool operator==(const UpdateInfo &) const = default;
    // All three keys are required texts.
    static std::optional<UpdateInfo> fromJson(const QByteArray &bytes);
};

inline constexpr const char *kUpToDate = "У вас последняя версия";
inline constexpr const char *kUpdateCheckFailed =
    "Не удалось проверить обновления: сайт Tessaro не ответил. Проверьте интернет и попробуйте ещё раз.";
inline constexpr const char *kManifestPath = "/app/latest-linux.json";
inline constexpr const char *kOwnVersion = TESSARO_APP_VERSION;
inline constexpr std::chrono::seconds kManifestTimeout{15};
inline constexpr std::chrono::seconds kArchiveTimeout{45};

// How the download is watched: progress sampled every `tick`, cancelled after `stall` without a byte.
struct DownloadWatch {
    std::chrono::milliseconds tick{400};
    std::chrono::milliseconds stall{45000};
};

// An update ready to take over: the unpacked "Tessaro" folder, the private temporary folder that
// holds it, and the install folder it replaces.
struct PreparedUpdate {
    QString installed;
    QString package;
    QString tempRoot;
};

// The manifest's answer: the offered release when it is newer than this application, absent when it
// is not; the error code "unreachable" (no answer) or "bad_manifest" (an answer that is no manifest).
using UpdateCheck = Expected<std::optional<UpdateInfo>, QString>;

struct Updater {
    static QCoro::Task<UpdateCheck> check();
    static bool isNewer(const QString &a, const QString &than);
    // The downloaded archive in a private temporary folder; absent on any failure.
    static QCoro::Task<std::optional<QString>> download(QUrl url, std::function<void(int)> progress,
                                                        DownloadWatch watch = {});
    // The whole update; on success the application is asked to quit. Otherwise the message to show,
    // with nothing changed.
    static QCoro::Task<std::optional<QString>> install(UpdateInfo info,
                                                       std::function<void(QString)> progress);

    // Every step of `install` up to the replacement script, for the install folder `installed` (absent: a
    // copy the package manager owns).
    static QCoro::Task<Expected<PreparedUpdate, QString>> prepare(UpdateInfo info,
                                                                  std::function<void(QString)> progress,
                                                                  std::optional<QString> installed,
                                                                  DownloadWatch watch = {});
};

} // namespace tessaro
