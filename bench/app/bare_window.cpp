// A bare Qt Quick Controls window, started the way the benchmark scripts start the application:
// TESSARO_BENCH_FIRST_FRAME=PATH makes it write the wall clock (nanoseconds since 1970, as
// `date +%s%N`) to PATH when its first frame has been swapped. --hidden keeps the window hidden;
// --quit-after-first-frame ends the program once that frame is out.

#include "app/first_frame_stamp.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (app.arguments().contains(QStringLiteral("--hidden")))
        engine.setInitialProperties({{"visible", false}});
    engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) return 1;
    std::function<void()> then;
    if (app.arguments().contains(QStringLiteral("--quit-after-first-frame")))
        then = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    tessaro::stampFirstFrame(window, std::move(then));
    return app.exec();
}
