/*
 * Parses arguments as strict tessaro: URLs, comparing the scheme without regard to case and
 * reading only the lowercased host to decide between connect and disconnect.
 */
#include "url_request.h"

#include <QUrl>

namespace tessaro {

namespace {
bool isSchemeLink(const QUrl &url) {
    return url.isValid() && url.scheme().compare(QLatin1String("tessaro"), Qt::CaseInsensitive) == 0;
}
} // namespace

std::optional<bool> urlRequest(const QString &argument) {
    const QUrl url(argument, QUrl::StrictMode);
    if (!isSchemeLink(url)) return std::nullopt;
    const QString host = url.host(); // QUrl lowers the host
    if (host == QLatin1String("connect")) return true;
    if (host == QLatin1String("disconnect")) return false;
    return std::nullopt;
}

bool hasSchemeLink(const QStringList &arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const QString &a) { return isSchemeLink(QUrl(a, QUrl::StrictMode)); });
}

} // namespace tessaro
