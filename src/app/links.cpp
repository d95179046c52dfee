/*
 * Supplies the support-chat address, which the environment can override, and the website address
 * and host, both taken from the shared web origin.
 */
#include "links.h"

#include "net/web_origin.h"

#include <QUrl>

namespace tessaro::links {

QString support() {
    const QString custom = qEnvironmentVariable("TESSARO_SUPPORT_URL");
    return custom.isEmpty() ? QStringLiteral("https://t.me/tessaro_support") : custom;
}

QString siteHost() {
    return QUrl(webOrigin()).host();
}

QString site() {
    return webOrigin();
}

} // namespace tessaro::links
