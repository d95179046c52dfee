#pragma once
// The tray icon's picture, kept in step with the tunnel: a dimmed globe when off or failed, blinking
// (1.0 / 0.3 every half second) while connecting, solid blue when connected.

#include "model/app_model.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickImageProvider>
#include <QTimer>

namespace tessaro {

inline constexpr int kTrayGlyphPoints = 17;
inline constexpr QRgb kTrayOnColour = 0xFF008BFF;

// One picture of `points` × `points` at `scale` pixels per point.
QImage trayImage(AppModel::VpnState state, bool lit, int points = kTrayGlyphPoints, qreal scale = 1.0);
// The tooltip, which screen readers announce: "Tessaro: подключено" and so on.
QString trayDescription(AppModel::VpnState state);

// The same pictures for QML (the window's own preview of the tray): image://tray/<state>/<lit>, with
// state the VpnState key ("off", "connecting", "on", "error") and lit "1" or "0".
class TrayImageProvider : public QQuickImageProvider {
public:
    TrayImageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requested) override;
};

class TrayIconState : public QObject {
    Q_OBJECT

public:
    explicit TrayIconState(AppModel &model, QObject *parent = nullptr);

    AppModel::VpnState state() const { return state_; }
    bool lit() const { return lit_; }
    bool blinking() const { return blink_.isActive(); }

signals:
    void changed();

private:
    void update(AppModel::VpnState state);

    AppModel::VpnState state_;
    bool lit_ = true;
    QTimer blink_;
};

} // namespace tessaro
