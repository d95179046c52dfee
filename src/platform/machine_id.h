#pragma once
// The machine identifier behind the device identifier sent to subscription servers.

#include "core/settings.h"

#include <QString>

namespace tessaro {

inline constexpr const char *kMachineIdFile = "/etc/machine-id";

// The contents of /etc/machine-id; when it is unreadable or empty, the "installId" value of
// `store`, created once as a new upper-case UUID when that is empty too.
QString machineID(SettingsStore &store, const QString &machineIdFile = QString::fromLatin1(kMachineIdFile));

} // namespace tessaro
