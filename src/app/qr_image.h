#pragma once
// QR codes of links, drawn from libqrencode: error correction level M, 8 pixels per module, with the
// standard four-module quiet zone, black on white. Served to QML as image://qr/<imageId(text)>.

#include <QImage>
#include <QQuickImageProvider>

namespace tessaro {

inline constexpr int kQrModulePixels = 8;
inline constexpr int kQrQuietModules = 4;

// The code of `text`'s UTF-8 bytes, `modulePixels` per module; a null image when it cannot be encoded.
QImage qrImage(const QString &text, int modulePixels = kQrModulePixels);

class QrImageProvider : public QQuickImageProvider {
public:
    QrImageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image) {}
    // Whole pixels per module, as many as fit the requested size (at least 8), so edges stay sharp.
    QImage requestImage(const QString &id, QSize *size, const QSize &requested) override;
};

} // namespace tessaro
