#include "kinemo_snap.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace tessaro::KinemoSnap {

namespace {

// One 672 × 1152 sheet: 12 rows of 7 cells of 96 × 96, each an animation stopped at its column's frame.
// The documents come recoloured as text (their white keyframe colours replaced), so the sheet needs no
// shader and draws on every renderer, the software one included.
const char *const kSheet = R"(
import QtQuick
import QtQuick.Window
import Qt.labs.lottieqt

Window {
    id: sheet
    property color paper
    property url documents
    width: 672; height: 1152
    flags: Qt.FramelessWindowHint
    color: paper
    property var icons
    readonly property var frames: [0, 6, 12, 18, 26, 36, 48]
    Grid {
        columns: 7
        Repeater {
            model: 84
            Item {
                width: 96; height: 96
                LottieAnimation {
                    width: 96; height: 96
                    source: sheet.documents + "/" + sheet.icons[Math.floor(index / 7)] + ".json"
                    autoPlay: false
                    visible: status === LottieAnimation.Ready
                    onStatusChanged: if (status === LottieAnimation.Ready) gotoAndStop(sheet.frames[index % 7])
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

const char *const kIcons[] = {"power", "crown",       "telegram", "settings", "user",  "refresh",
                              "copy",  "chevronDown", "check",    "bolt",     "globe", "download"};

// Writes every animated icon's document into `folder` with its white strokes in `ink`; a missing
// document is left out (its row stays empty).
void writeRecoloured(const QDir &folder, const QColor &ink) {
    const QByteArray colour =
        QString::asprintf("[%.4f,%.4f,%.4f,%.4f]", ink.redF(), ink.greenF(), ink.blueF(), ink.alphaF())
            .toLatin1();
    for (const char *icon : kIcons) {
        QFile in(QStringLiteral(":/qt/qml/Tessaro/assets/kinemo/%1.json").arg(QLatin1String(icon)));
        if (!in.open(QIODevice::ReadOnly)) continue;
        QByteArray document = in.readAll();
        document.replace(R"("k":[1,1,1,1])", "\"k\":" + colour);
        QFile out(folder.filePath(QStringLiteral("%1.json").arg(QLatin1String(icon))));
        if (out.open(QIODevice::WriteOnly)) out.write(document);
    }
}

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The cells' frames come from the animations' own render threads, late on a busy machine: the sheet
// is taken once two grabs a moment apart agree (within a bound).
QImage settledGrab(QQuickWindow &window) {
    QImage last = window.grabWindow();
    for (int attempt = 0; attempt < 40; ++attempt) {
        settle(250);
        QImage next = window.grabWindow();
        if (next == last) break;
        last = std::move(next);
    }
    return last;
}

} // namespace

int run(QQmlEngine &engine, const QString &folder) {
    QDir().mkpath(folder);
    const Variant variants[] = {{"light", QColor(51, 144, 236), Qt::white},
                                {"dark", QColor(51, 144, 236), Qt::black},
                                {"muted", QColor(112, 117, 121), Qt::white}};
    QQmlComponent component(&engine);
    component.setData(kSheet, QUrl(QStringLiteral("qrc:/kinemo-snap.qml")));
    QStringList icons;
    for (const char *icon : kIcons)
        icons << QLatin1String(icon);
    const QTemporaryDir documents;
    for (const auto &variant : variants) {
        const QDir inked(documents.filePath(QLatin1String(variant.name)));
        QDir().mkpath(inked.path());
        writeRecoloured(inked, variant.ink);
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"paper", variant.paper}, {"icons", icons}, {"documents", QUrl::fromLocalFile(inked.path())}}));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        if (!window) continue;
        window->show();
        settle(1500);
        settledGrab(*window).save(QDir(folder).filePath(QStringLiteral("kinemo-%1.png").arg(variant.name)),
                                  "PNG");
    }
    return 0;
}

} // namespace tessaro::KinemoSnap
