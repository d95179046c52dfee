/*
 * Resolves the website origin and joins fixed paths onto it to form addresses.
 */
#include "web_origin.h"

namespace tessaro {

QString webOrigin() {
    QString origin = qEnvironmentVariable("TESSARO_WEB_ORIGIN");
    if (origin.isEmpty()) origin = QStringLiteral(TESSARO_WEB_ORIGIN_DEFAULT);
    // Every trailing slash is removed, so a path starting with "/" joins with exactly one slash.
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

QUrl webUrl(const QString &path) {
    return QUrl(webOrigin() + path, QUrl::StrictMode);
}

} // namespace tessaro
