#pragma once
// The two core documents: Xray's client configuration and sing-box's tunnel configuration.

#include "settings.h"

#include <QJsonObject>
#include <QStringList>

namespace tessaro {

QJsonObject buildXray(const QJsonObject &serverDocument, const QStringList &directSites);
QJsonObject buildSingbox(const Settings &settings, const QStringList &bypassIPs);

} // namespace tessaro
