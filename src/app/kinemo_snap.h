#pragma once
// Developer tool (`--kinemo-snap DIR`): the twelve animated icons at frames 0, 6, 12, 18, 26, 36 and
// 48, one row per icon, in three colour variants, written as DIR/kinemo-<variant>.png.

#include <QString>

class QQmlEngine;

namespace tessaro::KinemoSnap {

// Writes the three sheets (errors leave a sheet out) and returns the process's exit status, 0.
int run(QQmlEngine &engine, const QString &folder);

} // namespace tessaro::KinemoSnap
