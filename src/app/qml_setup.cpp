#include "qml_setup.h"

#include "model/app_model.h"

#include <QQmlEngine>
#include <QtQml>

namespace tessaro {

void setUpQml(QQmlEngine &engine, AppModel &model) {
    QJSEngine::setObjectOwnership(&model, QJSEngine::CppOwnership);
    qmlRegisterSingletonInstance("Tessaro.Model", 1, 0, "AppModel", &model);
    (void)engine;
}

} // namespace tessaro
