// Entry of the desktop application: a later start hands its arguments to the running one and ends;
// the first one runs the window, the tray and the model until it is told to quit.

#include "application.h"
#include "quit_signals.h"
#include "single_instance.h"

#include "model/app_model.h"
#include "platform/qsettings_store.h"

#include <QApplication>

#include <QCoro/QCoroTask>

#include <cstdio>

#include <QtQml/qqmlextensionplugin.h>
Q_IMPORT_QML_PLUGIN(TessaroPlugin)

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.contains(QStringLiteral("--version"))) {
        std::printf("Tessaro %s\n", TESSARO_APP_VERSION);
        return 0;
    }
    const bool demo = arguments.contains(QStringLiteral("--demo"));
    const bool snapping = arguments.contains(QStringLiteral("--snap-mini")) ||
                          arguments.contains(QStringLiteral("--kinemo-snap"));
    // Demonstration and snapshot runs stand alone: screenshots run many of them beside the real one.
    if (!demo && !snapping && tessaro::forwardToRunning(arguments.mid(1))) return 0;
    // The mini view is captured at scale 2.
    if (arguments.contains(QStringLiteral("--snap-mini"))) qputenv("QT_SCALE_FACTOR", "2");

    QApplication app(argc, argv);
    tessaro::quitOnSignals(&app);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARO_APP_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(tessaro::kAppId));

    tessaro::QSettingsStore store;
    tessaro::AppModel::Options options;
    options.store = &store;
    options.arguments = arguments;
    if (!demo) options.token = QCoro::waitFor(tessaro::AppModel::storedToken());
    tessaro::AppModel model(std::move(options));

    int code = 1;
    {
        tessaro::Application application(model, arguments);
        if (application.start()) code = app.exec();
    }
    // The icon snapshot starts nothing of the model, so it has nothing to stop (and must not stop the
    // tunnel or proxy of a running copy).
    if (!arguments.contains(QStringLiteral("--kinemo-snap"))) model.terminate();
    return code;
}
