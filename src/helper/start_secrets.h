#pragma once
// The login of one tunnel start, which sing-box uses at Xray's inbound; Xray's proxy inbounds
// take nothing else. Fresh for every start, so no other local user can use the owner's tunnel.
// (sing-box's control secret is the service's own and never reaches the application.)

#include <QJsonObject>
#include <QString>

namespace tessaro::Helper {

// Adds a fresh login to the documents the builders made: to Xray's SOCKS and HTTP inbounds (tags
// "socks" and "http") and sing-box's proxy outbound (tag "proxy").
void addStartSecrets(QJsonObject &xray, QJsonObject &singbox);

} // namespace tessaro::Helper
