#pragma once
// Turning a subscription source into server entries: inline "links:" text, or a download with one
// retry through the website's mirror when the subscription host cannot be reached.

#include "core/expected.h"
#include "core/server_config.h"
#include "core/settings.h"
#include "core/sub_error.h"
#include "core/sub_info.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace tessaro {

inline constexpr std::chrono::seconds kFetchTimeout{12};
inline constexpr std::chrono::seconds kMirrorTimeout{20};

// A subscription as it arrived: its servers, what was left out of them ("2 сервера пропущены: …",
// "" when nothing), and what the server's headers said about it (empty for inline text).
struct FetchedSub {
    ServerList servers;
    QString note;
    SubInfo info;
};

// The device identifier comes from the application's settings store.
QCoro::Task<Expected<FetchedSub, SubError>> fetchSubscription(QString source, SettingsStore &store);
// The same, servers only.
QCoro::Task<Expected<ServerList, SubError>> fetchConfigs(QString source);
QCoro::Task<Expected<ServerList, SubError>> fetchConfigs(QString source, SettingsStore &store);

// One download. Transport failures come back as SubError::network with the system's description;
// a body above kMaxBodyBytes stops the download and comes back as SubError::tooLarge.
QCoro::Task<Expected<FetchedSub, SubError>> fetchFrom(QUrl url, std::chrono::seconds timeout,
                                                      SettingsStore &store);

// Parses a body, writing what was skipped to the log (scheme and reason, never the link).
Expected<FetchedSub, SubError> readBody(const QString &text, SubInfo info = {});

// The website's "/s/" address for a "…/sub/TOKEN" link on another host; absent otherwise.
std::optional<QUrl> siteMirror(const QString &source);

} // namespace tessaro
