/*
 * Rasterises compiled-in SVG artwork at the requested size, or 32×32 when none is given. It then
 * recolours an icon through its alpha or clips a flag into a circle, and requestImage picks which
 * from the id's slash-separated parts.
 */
#include "art_image.h"

#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

namespace tessaro {

namespace {

constexpr int kDefaultSide = 32;

// Artwork files of the compiled-in module, by name; nothing else is reachable through the id.
QImage readArt(const char *folder, const QString &name, QSize size) {
    // The name goes into a resource path, so it must start with a letter or digit and hold only
    // letters, digits, dots, underscores or dashes; anything else gives a null image.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    if (!safeName.match(name).hasMatch()) return {};
    QImageReader reader(QStringLiteral(":/qt/qml/Tessaro/assets/%1/%2.svg").arg(QLatin1String(folder), name));
    reader.setScaledSize(size.isValid() && !size.isEmpty() ? size : QSize(kDefaultSide, kDefaultSide));
    QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage tintedIcon(const QString &name, const QColor &color, QSize size) {
    QImage image = readArt("icons", name, size);
    if (image.isNull() || !color.isValid()) return {};
    QPainter painter(&image);
    // SourceIn keeps the icon's alpha and replaces its colour, so each pixel takes `color` at its
    // own coverage.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QImage roundFlag(const QString &code, QSize size) {
    const QImage flag = readArt("flags", code, size);
    if (flag.isNull()) return {};
    QImage round(flag.size(), QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(flag));
    painter.drawEllipse(round.rect());
    return round;
}

QImage ArtImageProvider::requestImage(const QString &id, QSize *size, const QSize &requested) {
    const QStringList parts = id.split(QLatin1Char('/'));
    QImage image;
    // For icon/home/ff0000 the colour parsed is #ff0000; any other part count or prefix leaves the
    // image null.
    if (parts.size() == 3 && parts[0] == QLatin1String("icon"))
        image = tintedIcon(parts[1], QColor::fromString(QLatin1Char('#') + parts[2]), requested);
    else if (parts.size() == 2 && parts[0] == QLatin1String("flag"))
        image = roundFlag(parts[1], requested);
    if (size) *size = image.size();
    return image;
}

} // namespace tessaro
