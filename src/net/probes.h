#pragma once
// Latency of servers as the time of a TCP handshake made on the physical network interface, and
// real IPv4 addresses of host names, both usable while the tunnel is up.

#include "core/server_config.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tessaro {

inline constexpr int kProbeTimeoutMs = 2500;
inline constexpr int kMaxResolvedHosts = 64;

// One handshake, blocking: whole milliseconds (at least 1), or absent without an answer in time.
std::optional<int> tcpPing(const QString &host, int port, int timeoutMs);

// One result per server, in order: the best latency over its endpoints, absent when none answered.
QCoro::Task<QList<std::optional<int>>> pingServers(ServerList servers);

// Real IPv4 addresses of the first 64 hosts, sorted as text, without duplicates or fake addresses.
QCoro::Task<QStringList> resolveIPv4(QStringList hosts);

// "ip:port" of every endpoint of the servers (the first 64 hosts), with real IPv4 addresses: what
// the latency probes connect to, so the firewall guard can let exactly those through. Blocking
// (name lookups).
QStringList probeTargets(const ServerList &servers);

// The interface of the main table's IPv4 default route that is not a tunnel, else the first
// up-and-running non-loopback, non-tunnel interface with an IPv4 address (shortest name first,
// then alphabetical); 0 when there is none.
std::uint32_t physicalInterfaceIndex();

} // namespace tessaro
