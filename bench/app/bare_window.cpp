// A bare Qt Quick Controls window, started the way the benchmark scripts start the application:
// TESSARO_BENCH_FIRST_FRAME=PATH makes it write the wall clock (nanoseconds since 1970, as
// `date +%s%N`) to PATH when its first frame has been swapped. --hidden keeps the window hidden;
// --quit-after-first-frame ends the program once that frame is out.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <ctime>

namespace {

void writeFirstFrame(const QByteArray &path) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (FILE *f = std::fopen(path.constData(), "w")) {
        std::fprintf(f, "%lld%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (app.arguments().contains(QStringLiteral("--hidden")))
        engine.setInitialProperties({{"visible", false}});
    engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) return 1;
    const QByteArray firstFrame = qgetenv("TESSARO_BENCH_FIRST_FRAME");
    const bool quitAfter = app.arguments().contains(QStringLiteral("--quit-after-first-frame"));
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [firstFrame, quitAfter] {
            if (!firstFrame.isEmpty()) writeFirstFrame(firstFrame);
            if (quitAfter) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
    return app.exec();
}
