#pragma once
// The interface's artwork drawn on the processor, so it looks the same on every renderer (the software
// one included): icons of the set in one colour, image://art/icon/<name>/<colour as #-less hex>, and
// country flags cut to a circle, image://art/flag/<code>. An unknown name or code gives no image.

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>

namespace tessaro {

// The icon `name` of the set at `size`, its coverage filled with `color`.
QImage tintedIcon(const QString &name, const QColor &color, QSize size);
// The flag of the lower-case country `code` at `size`, inside an anti-aliased circle.
QImage roundFlag(const QString &code, QSize size);

class ArtImageProvider : public QQuickImageProvider {
public:
    ArtImageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requested) override;
};

} // namespace tessaro
