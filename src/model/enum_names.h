#pragma once
// The lowercase names the model's enumerations keep outside the program, where the enum keys no
// longer match: stored settings ("mini", "light"), demonstration scene names ("subs", "modal-addKey"),
// the open dialog's name the views read ("addKey") and the tray picture ids ("on").

#include "app_model.h"

#include <QString>

#include <optional>

namespace tessaro {

QString enumName(AppModel::VpnState value);
QString enumName(AppModel::Tab value);
QString enumName(AppModel::WinView value);
QString enumName(AppModel::ThemeChoice value);
QString enumName(AppModel::Modal value);

// The value whose name is `name`; absent for any other text.
template <class E> std::optional<E> enumFromName(QStringView name);

} // namespace tessaro
