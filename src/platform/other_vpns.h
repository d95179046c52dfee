#pragma once
// Other VPN connections that are up right now, as NetworkManager reports them.

#include <QStringList>

namespace tessaro {

// Names of the active NetworkManager connections of type "vpn" or "wireguard", in nmcli's order;
// empty when nmcli is missing or does not answer.
QStringList otherVPNs();

} // namespace tessaro
