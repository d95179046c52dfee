#include "qml_setup.h"

#include "app_icon_provider.h"
#include "art_image.h"
#include "model_surface.h"
#include "qr_image.h"
#include "tray_icon.h"

#include <QCoro/QCoroQml>
#include <QQmlEngine>

// The type registrations of the module "Tessaro.Model" (generated); the engine runs them when a view
// imports the module.
void qml_register_types_Tessaro_Model();

namespace tessaro {

void setUpQml(QQmlEngine &engine, AppModel &model) {
    AppModelForeign::instance = &model;
    // Where the compiled-in module "Tessaro" lives. Qt 6.4 does not look there by itself, and a view in
    // one folder of the module reaches the components of the other folders only through this import.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Types are registered once per process; a later engine (tests) gets the model of its own call.
    static const bool registered = [] {
        QCoro::Qml::registerTypes(); // the QmlTask the actions return
        // A static library drops the module's registrations unless something refers to them.
        volatile auto registrations = &qml_register_types_Tessaro_Model;
        (void)registrations;
        return true;
    }();
    (void)registered;
    engine.addImageProvider(QStringLiteral("art"), new ArtImageProvider);
    engine.addImageProvider(QStringLiteral("qr"), new QrImageProvider);
    engine.addImageProvider(QStringLiteral("tray"), new TrayImageProvider);
    engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
}

} // namespace tessaro
