#pragma once
// The secrets of one tunnel start: a control-interface secret for sing-box, and the SOCKS login that
// sing-box uses at Xray's inbound. Fresh for every start, so no other local user can read the
// owner's connections or use the owner's tunnel.

#include <QJsonObject>
#include <QString>

namespace tessaro::Helper {

// Adds fresh secrets to the documents the builders made: the login to Xray's SOCKS inbound (tag
// "socks") and sing-box's proxy outbound (tag "proxy"), the secret to sing-box's control
// interface. The control secret is kept for controlSecret().
void addStartSecrets(QJsonObject &xray, QJsonObject &singbox);

// The control-interface secret of the latest start; empty before the first.
QString controlSecret();

} // namespace tessaro::Helper
