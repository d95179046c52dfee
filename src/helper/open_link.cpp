/*
 * Opens text via the desktop only if it strictly parses with a scheme.
 */
#include "open_link.h"

#include <QDesktopServices>
#include <QUrl>

namespace tessaro {

void openLink(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) QDesktopServices::openUrl(url);
}

} // namespace tessaro
