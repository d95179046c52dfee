/*
 * Turns text into a black-on-white grayscale QR image and serves it to QML. qrImage encodes the
 * UTF-8 bytes with libqrencode and paints each dark module as a square block inside a white
 * quiet-zone border. The provider decodes the image id back to text and draws at the default
 * scale, redrawing with more pixels per module when the request is larger.
 */
#include "qr_image.h"

#include "image_id.h"

#include <qrencode.h>

#include <memory>

namespace tessaro {

QImage qrImage(const QString &text, int modulePixels) {
    const QByteArray bytes = text.toUtf8();
    // Binary data mode: the link's bytes exactly, whatever they hold.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || modulePixels < 1) return {};
    // Example: a 25-module code plus four quiet modules per side is 33 modules, so 264 × 264
    // pixels at 8 per module.
    const int modules = code->width + 2 * kQrQuietModules;
    QImage image(modules * modulePixels, modules * modulePixels, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only bit 0 of each libqrencode byte marks a dark module; the other bits are ignored.
            if (!(code->data[y * code->width + x] & 1)) continue;
            const int px = (x + kQrQuietModules) * modulePixels, py = (y + kQrQuietModules) * modulePixels;
            for (int row = py; row < py + modulePixels; ++row)
                std::fill_n(image.scanLine(row) + px, modulePixels, uchar(0));
        }
    }
    return image;
}

QImage QrImageProvider::requestImage(const QString &id, QSize *size, const QSize &requested) {
    const QString text = fromImageId(id);
    QImage image = qrImage(text);
    const int wanted = std::max(requested.width(), requested.height());
    if (!image.isNull() && wanted > image.width()) {
        // Example: a 264-pixel image at 8 per module has 33 modules; a 600-pixel request gives 600
        // / 33 = 18 per module, a 594-pixel image, never under 8.
        const int modules = image.width() / kQrModulePixels;
        image = qrImage(text, std::max(kQrModulePixels, wanted / modules));
    }
    if (size) *size = image.size();
    return image;
}

} // namespace tessaro
