#pragma once
// Turning a subscription source into server entries: inline "links:" text, or a download with one
// retry through the website's mirror when the subscription host cannot be reached.

#include "core/expected.h"
#include "core/server_config.h"
#include "core/settings.h"
#include "core/sub_error.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace tessaro {

inline constexpr std::chrono::seconds kFetchTimeout{12};
inline constexpr std::chrono::seconds kMirrorTimeout{20};

// The device identifier comes from the application's settings store.
QCoro::Task<Expected<ServerList, SubError>> fetchConfigs(QString source);
QCoro::Task<Expected<ServerList, SubError>> fetchConfigs(QString source, SettingsStore &store);

// One download. Transport failures come back as SubError::network with the system's description.
QCoro::Task<Expected<ServerList, SubError>> fetchFrom(QUrl url, std::chrono::seconds timeout, SettingsStore &store);

// The website's "/s/" address for a "…/sub/TOKEN" link on another host; absent otherwise.
std::optional<QUrl> siteMirror(const QString &source);

} // namespace tessaro
