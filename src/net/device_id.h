#pragma once
// How the application identifies itself to subscription servers.

#include "core/settings.h"

#include <QNetworkRequest>
#include <QString>

namespace tessaro {

// 32 lower-case hex digits: the first half of SHA-256 over a fixed product prefix and the machine
// identifier. The same machine always gives the same value.
QString hwid(SettingsStore &store);

// "User-Agent", "x-hwid", "x-device-os" and "x-device-model" on `request`.
void setDeviceHeaders(QNetworkRequest &request, SettingsStore &store);

} // namespace tessaro
