// Entry of the desktop application.

#include "qml_setup.h"

#include "model/app_model.h"
#include "platform/qsettings_store.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <QCoro/QCoroTask>

#ifdef TESSARO_HAS_UI
#include <QtQml/qqmlextensionplugin.h>
Q_IMPORT_QML_PLUGIN(TessaroPlugin)
#endif

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARO_APP_VERSION));

    tessaro::QSettingsStore store;
    tessaro::AppModel::Options options;
    options.store = &store;
    options.arguments = app.arguments();
    if (!options.arguments.contains(QStringLiteral("--demo")))
        options.token = QCoro::waitFor(tessaro::AppModel::storedToken());
    tessaro::AppModel model(std::move(options));

    QQmlApplicationEngine engine;
    tessaro::setUpQml(engine, model);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tessaro/shell/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    model.bootstrap();
    if (window) window->show();
    const int code = app.exec();
    model.shutdown();
    return code;
}
