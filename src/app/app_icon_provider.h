#pragma once
// Icons of desktop entries for the program choosers: image://appicon/<imageId(Icon value)>, where the
// value is a theme icon name or an absolute path; a generic program icon when neither resolves.

#include <QQuickImageProvider>

namespace tessaro {

class AppIconProvider : public QQuickImageProvider {
public:
    AppIconProvider()
        : QQuickImageProvider(QQuickImageProvider::Pixmap) {}
    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requested) override;
};

} // namespace tessaro
