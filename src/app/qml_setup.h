#pragma once
// The one door between the C++ side and the QML module: the model, its enums, the formatting helpers
// and the image providers, registered under the URI "Tessaro.Model".

class QQmlEngine;

namespace tessaro {

class AppModel;

void setUpQml(QQmlEngine &engine, AppModel &model);

} // namespace tessaro
