#include "tray_icon.h"

#include "model/enum_names.h"

#include <QPainter>
#include <QPainterPath>

namespace tessaro {

using namespace std::chrono_literals;
using State = AppModel::VpnState;

namespace {

constexpr auto kBlinkInterval = 500ms;

qreal opacityFor(State state, bool lit) {
    switch (state) {
    case State::On:
        return 1.0;
    case State::Connecting:
        return lit ? 1.0 : 0.3;
    default:
        return 0.5;
    }
}

// A globe in a 17-unit square: the rim, one meridian ellipse and two parallels.
QPainterPath globe() {
    QPainterPath path;
    path.addEllipse(QRectF(1.5, 1.5, 14, 14));
    path.addEllipse(QRectF(5.5, 1.5, 6, 14));
    path.moveTo(1.5, 8.5);
    path.lineTo(15.5, 8.5);
    path.moveTo(3.2, 4.8);
    path.lineTo(13.8, 4.8);
    path.moveTo(3.2, 12.2);
    path.lineTo(13.8, 12.2);
    return path;
}

} // namespace

QImage trayImage(State state, bool lit, int points, qreal scale) {
    const int px = qRound(points * scale);
    // The glyph is drawn whole first, then laid down once with the state's opacity, so overlapping
    // strokes do not add up to a stronger picture.
    QImage glyph(px, px, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(px / 17.0, px / 17.0);
        painter.setBrush(Qt::NoBrush);
        // Panels may be dark or light and Linux has no template images: a light glyph on a dark halo
        // reads on both.
        painter.setPen(QPen(QColor(0, 0, 0, 140), 2.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(globe());
        painter.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(globe());
        if (state == State::On) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            painter.fillRect(QRectF(0, 0, 17, 17), QColor::fromRgba(kTrayOnColour));
        }
    }
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(opacityFor(state, lit));
    painter.drawImage(0, 0, glyph);
    return image;
}

QString trayDescription(State state) {
    switch (state) {
    case State::On:
        return QStringLiteral("Tessaro: подключено");
    case State::Connecting:
        return QStringLiteral("Tessaro: подключаемся");
    default:
        return QStringLiteral("Tessaro: выключено");
    }
}

QImage TrayImageProvider::requestImage(const QString &id, QSize *size, const QSize &requested) {
    const QStringList parts = id.split(QLatin1Char('/'));
    const int side = requested.isValid() && requested.width() > 0 ? requested.width() : kTrayGlyphPoints;
    QImage image = trayImage(enumFromName<State>(parts.value(0)).value_or(State::Off),
                             parts.value(1) != QLatin1String("0"), side);
    if (size) *size = image.size();
    return image;
}

TrayIconState::TrayIconState(AppModel &model, QObject *parent)
    : QObject(parent)
    , state_(model.vpnState()) {
    blink_.setInterval(kBlinkInterval);
    QObject::connect(&blink_, &QTimer::timeout, this, [this] {
        lit_ = !lit_;
        emit changed();
    });
    QObject::connect(&model, &AppModel::vpnStateChanged, this, [this, m = &model] { update(m->vpnState()); });
    if (state_ == State::Connecting) blink_.start();
}

void TrayIconState::update(State state) {
    // The model reports only changes, but a repeated state must not restart the blink either.
    if (state == state_) return;
    state_ = state;
    blink_.stop();
    lit_ = true;
    if (state == State::Connecting) blink_.start();
    emit changed();
}

} // namespace tessaro
