#include "kinemo_snap.h"

#include <QDir>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace tessaro::KinemoSnap {

namespace {

// One 672 × 1152 sheet: 12 rows of 7 cells of 96 × 96, each an animation stopped at its column's frame
// and tinted as the window's animated icons are.
const char *const kSheet = R"(
import QtQuick
import QtQuick.Window
import Qt.labs.lottieqt

Window {
    id: sheet
    property color ink
    property color paper
    width: 672; height: 1152
    flags: Qt.FramelessWindowHint
    color: paper
    readonly property var icons: ["power", "crown", "telegram", "settings", "user", "refresh", "copy",
                                  "chevronDown", "check", "bolt", "globe", "download"]
    readonly property var frames: [0, 6, 12, 18, 26, 36, 48]
    Grid {
        columns: 7
        Repeater {
            model: 84
            Item {
                width: 96; height: 96
                LottieAnimation {
                    width: 96; height: 96
                    source: "qrc:/qt/qml/Tessaro/assets/kinemo/" + sheet.icons[Math.floor(index / 7)] + ".json"
                    autoPlay: false
                    visible: status === LottieAnimation.Ready
                    onStatusChanged: if (status === LottieAnimation.Ready) gotoAndStop(sheet.frames[index % 7])
                    layer.enabled: true
                    layer.effect: ShaderEffect {
                        property color tint: sheet.ink
                        fragmentShader: "qrc:/qt/qml/Tessaro/shaders/tint.frag.qsb"
                    }
                }
            }
        }
    }
}
)";

struct Variant {
    const char *name;
    QColor ink;
    QColor paper;
};

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int run(QQmlEngine &engine, const QString &folder) {
    QDir().mkpath(folder);
    const Variant variants[] = {{"light", QColor(51, 144, 236), Qt::white},
                                {"dark", QColor(51, 144, 236), Qt::black},
                                {"muted", QColor(112, 117, 121), Qt::white}};
    QQmlComponent component(&engine);
    component.setData(kSheet, QUrl(QStringLiteral("qrc:/kinemo-snap.qml")));
    for (const auto &variant : variants) {
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{"ink", variant.ink}, {"paper", variant.paper}}));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        if (!window) continue;
        window->show();
        settle(1500);
        window->grabWindow().save(QDir(folder).filePath(QStringLiteral("kinemo-%1.png").arg(variant.name)),
                                  "PNG");
    }
    return 0;
}

} // namespace tessaro::KinemoSnap
