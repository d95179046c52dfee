// The physical network interface: where probes leave so that they bypass the tunnel.

#include "probes.h"

#include <QFile>

#include <algorithm>
#include <string>
#include <vector>

#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>

namespace tessaro {

namespace {

// Tunnels (sing-box's own is a tun*, WireGuard's are wg*) never count as the physical network.
bool isTunnel(const std::string &name) {
    return name.starts_with("tun") || name.starts_with("wg");
}

// The interface of the lowest-metric IPv4 default route of the main table that is not a tunnel.
std::string defaultRouteInterface() {
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly)) return {};
    routes.readLine(); // column titles
    std::string best;
    long bestMetric = 0;
    while (!routes.atEnd()) {
        const QList<QByteArray> f = routes.readLine().simplified().split(' ');
        if (f.size() < 8) continue;
        const std::string name = f[0].toStdString();
        const bool isDefault = f[1].toUInt(nullptr, 16) == 0 && f[7].toUInt(nullptr, 16) == 0;
        const bool up = (f[3].toUInt(nullptr, 16) & RTF_UP) != 0;
        const long metric = f[6].toLong();
        if (!isDefault || !up || isTunnel(name)) continue;
        if (best.empty() || metric < bestMetric) {
            best = name;
            bestMetric = metric;
        }
    }
    return best;
}

// Up-and-running interfaces with an IPv4 address, neither loopback nor tunnel.
std::vector<std::string> candidateInterfaces() {
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::vector<std::string> names;
    for (const ifaddrs *a = list; a; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK) || isTunnel(a->ifa_name))
            continue;
        names.emplace_back(a->ifa_name);
    }
    freeifaddrs(list);
    std::sort(names.begin(), names.end(), [](const std::string &x, const std::string &y) {
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return names;
}

} // namespace

std::uint32_t physicalInterfaceIndex() {
    std::string name = defaultRouteInterface();
    if (name.empty()) {
        const auto candidates = candidateInterfaces();
        if (candidates.empty()) return 0;
        name = candidates.front();
    }
    return if_nametoindex(name.c_str());
}

} // namespace tessaro
