#pragma once
// The service's website: every address on it is this origin followed by a fixed path.

#include <QString>
#include <QUrl>

namespace tessaro {

// Scheme and host without a trailing slash: the build-time value, or $TESSARO_WEB_ORIGIN when set.
QString webOrigin();
// The origin followed by `path` verbatim.
QUrl webUrl(const QString &path);

} // namespace tessaro
