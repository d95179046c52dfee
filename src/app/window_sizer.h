#pragma once
// The main window's two sizes: full 920 × 620 (at least 780 × 540) and mini 260 × 290 (at least
// 240 × 240). Switching keeps the top-left corner where it is.

#include "model/app_model.h"

#include <QRect>
#include <QSize>

class QWindow;

namespace tessaro::WindowSizer {

QSize contentSize(AppModel::WinView view);
QSize minimumSize(AppModel::WinView view);
// The window's geometry for `view`, starting from `current`.
QRect geometryFor(const QRect &current, AppModel::WinView view);
// Resizes `window` for `view`; `animate` eases the size over a fifth of a second.
void apply(QWindow *window, AppModel::WinView view, bool animate);

} // namespace tessaro::WindowSizer
