#include "qml_setup.h"

#include "app_icon_provider.h"
#include "art_image.h"
#include "fmt.h"
#include "model_surface.h"
#include "qr_image.h"
#include "tray_icon.h"

#include <QCoro/QCoroQml>
#include <QQmlEngine>

namespace tessaro {

namespace {
constexpr const char *kUri = "Tessaro.Model";
}

void setUpQml(QQmlEngine &engine, AppModel &model) {
    AppModelForeign::instance = &model;
    // Where the compiled-in module "Tessaro" lives. Qt 6.4 does not look there by itself, and a view in
    // one folder of the module reaches the components of the other folders only through this import.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Types are registered once per process; a later engine (tests) gets the model of its own call.
    static const bool registered = [] {
        QCoro::Qml::registerTypes(); // the QmlTask the actions return
        qmlRegisterTypesAndRevisions<AppModelForeign>(kUri, 1);
        qmlRegisterSingletonType<ModelSurface>(
            kUri, 1, 0, "Actions", [](QQmlEngine *, QJSEngine *) -> QObject * {
                auto *surface = new ModelSurface(AppModelForeign::instance);
                // The model is its parent and deletes it.
                QJSEngine::setObjectOwnership(surface, QJSEngine::CppOwnership);
                return surface;
            });
        qmlRegisterSingletonType<Fmt>(kUri, 1, 0, "Fmt",
                                      [](QQmlEngine *, QJSEngine *) -> QObject * { return new Fmt; });
        return true;
    }();
    (void)registered;
    engine.addImageProvider(QStringLiteral("art"), new ArtImageProvider);
    engine.addImageProvider(QStringLiteral("qr"), new QrImageProvider);
    engine.addImageProvider(QStringLiteral("tray"), new TrayImageProvider);
    engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
}

} // namespace tessaro
