#include "qml_setup.h"

#include "app_icon_provider.h"
#include "fmt.h"
#include "model_surface.h"
#include "qr_image.h"
#include "tray_icon.h"

#include <QQmlEngine>

namespace tessaro {

namespace {
constexpr const char *kUri = "Tessaro.Model";
}

void setUpQml(QQmlEngine &engine, AppModel &model) {
    AppModelForeign::instance = &model;
    // Where the compiled-in module "Tessaro" lives; Qt 6.4 does not look there by itself, and views in
    // one folder reach the components of the others only through `import Tessaro`.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Registering twice (a second engine in the same process) is harmless: the types are the same.
    qmlRegisterTypesAndRevisions<AppModelForeign>(kUri, 1);
    qmlRegisterSingletonType<Fmt>(kUri, 1, 0, "Fmt",
                                  [](QQmlEngine *, QJSEngine *) -> QObject * { return new Fmt; });
    engine.addImageProvider(QStringLiteral("qr"), new QrImageProvider);
    engine.addImageProvider(QStringLiteral("tray"), new TrayImageProvider);
    engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
}

} // namespace tessaro
