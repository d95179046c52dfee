/*
 * Turns an image id back into a desktop entry's Icon value and renders it: absolute paths load as
 * files, any other value goes through the icon theme.
 */
#include "app_icon_provider.h"

#include "image_id.h"

#include <QFileInfo>
#include <QIcon>

namespace tessaro {

namespace {
constexpr int kDefaultSide = 32;
}

QPixmap AppIconProvider::requestPixmap(const QString &id, QSize *size, const QSize &requested) {
    const QString icon = fromImageId(id);
    QIcon found = QFileInfo(icon).isAbsolute() ? QIcon(icon) : QIcon::fromTheme(icon);
    if (found.isNull()) found = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    const QSize side =
        requested.isValid() && !requested.isEmpty() ? requested : QSize(kDefaultSide, kDefaultSide);
    QPixmap pixmap = found.pixmap(side);
    // The fallback theme icon may itself be missing; a transparent square of the chosen side still
    // gives the view an image of the right size.
    if (pixmap.isNull()) {
        pixmap = QPixmap(side);
        pixmap.fill(Qt::transparent);
    }
    if (size) *size = pixmap.size();
    return pixmap;
}

} // namespace tessaro
