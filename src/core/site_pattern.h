#pragma once
// How the settings and both document builders tell an IPv4 site from a host name.

#include <QString>

namespace tessaro {

// Four dot-separated digit groups (the value of each group is not checked here).
bool isIPv4Site(const QString &site);

} // namespace tessaro
