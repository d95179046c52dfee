/*
 * Switches the main window between its full and mini sizes with the top-left corner fixed. apply
 * either sets the final geometry at once or animates the size over 200 ms, and both paths end in
 * the same finish step, which sets the exact target and the view's own minimum.
 */
#include "window_sizer.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWindow>

namespace tessaro::WindowSizer {

namespace {
constexpr int kAnimationMs = 200;
}

QSize contentSize(AppModel::WinView view) {
    return view == AppModel::WinView::Mini ? QSize(260, 290) : QSize(920, 620);
}

QSize minimumSize(AppModel::WinView view) {
    return view == AppModel::WinView::Mini ? QSize(240, 240) : QSize(780, 540);
}

QRect geometryFor(const QRect &current, AppModel::WinView view) {
    return QRect(current.topLeft(), contentSize(view));
}

void apply(QWindow *window, AppModel::WinView view, bool animate) {
    if (!window) return;
    const QRect target = geometryFor(window->geometry(), view);
    // Shrinking needs the smaller minimum first; growing keeps the old one until the size is reached.
    window->setMinimumSize(minimumSize(view).boundedTo(window->size()));
    // finish raises the minimum only after the size is reached: from mini 260 × 290 to full, the
    // bound first gives a 260 × 290 minimum, then 780 × 540 once the window is 920 × 620; the
    // QPointer skips this if the window is gone.
    const auto finish = [window = QPointer(window), view, target] {
        if (!window) return;
        window->setGeometry(target);
        window->setMinimumSize(minimumSize(view));
    };
    if (!animate || !window->isVisible()) {
        finish();
        return;
    }
    auto *animation = new QVariantAnimation(window);
    animation->setStartValue(window->size());
    animation->setEndValue(target.size());
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, window,
                     [window, origin = target.topLeft()](const QVariant &size) {
                         window->setGeometry(QRect(origin, size.toSize()));
                     });
    QObject::connect(animation, &QVariantAnimation::finished, window, finish);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace tessaro::WindowSizer
