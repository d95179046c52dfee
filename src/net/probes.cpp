/*
 * Runs latency probes and name lookups off the UI thread and shapes their results per server or as
 * address lists. pingServers flattens every endpoint into one probe batch, runs probeAll on a pool
 * thread bound to the physical interface, and keeps the smallest latency of each server. Lookups
 * ask for IPv4 only, drop tunnel-issued addresses, and spread the hosts over at most 16 threads.
 * probeTargets falls back to the address cache when a name yields no real address.
 */
#include "probes.h"

#include "address_cache.h"
#include "tcp_probe.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <atomic>
#include <set>
#include <thread>

namespace tessaro {

std::optional<int> tcpPing(const QString &host, int port, int timeoutMs) {
    // Wraps one target into the batch probe and takes its only result; the interface index is
    // looked up again on each call.
    return probeAll({{host.toStdString(), port}}, timeoutMs, physicalInterfaceIndex()).front();
}

QCoro::Task<QList<std::optional<int>>> pingServers(ServerList servers) {
    // Every endpoint of every server is one probe; owner[k] is the server of probe k.
    std::vector<ProbeTarget> targets;
    std::vector<qsizetype> owner;
    for (qsizetype i = 0; i < servers.size(); ++i)
        for (const auto &e : servers[i]->endpoints()) {
            targets.push_back({e.host.toStdString(), e.port});
            owner.push_back(i);
        }
    // Starts with one absent entry per server, so a server without endpoints, or whose probes all
    // fail, stays absent.
    QList<std::optional<int>> best(servers.size());
    if (targets.empty()) co_return best;

    // Named, not a temporary inside co_await: GCC 12 mis-destroys such temporaries.
    QFuture<std::vector<std::optional<int>>> probing = QtConcurrent::run([targets = std::move(targets)] {
        return probeAll(targets, kProbeTimeoutMs, physicalInterfaceIndex());
    });
    const auto latencies = co_await probing;
    // E.g. a server whose endpoints answer in 40 ms and 25 ms, with a third timing out, gets 25.
    for (std::size_t k = 0; k < latencies.size(); ++k) {
        auto &b = best[owner[k]];
        if (latencies[k] && (!b || *latencies[k] < *b)) b = latencies[k];
    }
    co_return best;
}

namespace {

constexpr int kMaxResolverThreads = 16;

std::vector<std::string> realIPv4Of(const std::string &host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *info = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &info) != 0) return {};
    std::vector<std::string> addresses;
    for (const addrinfo *a = info; a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN];
        const auto *in = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) && !isFakeAddress(text))
            addresses.emplace_back(text);
    }
    freeaddrinfo(info);
    return addresses;
}

// The real IPv4 addresses of each host, resolved on a few threads at once.
std::vector<std::vector<std::string>> realIPv4OfEach(const std::vector<std::string> &hosts) {
    std::vector<std::vector<std::string>> answers(hosts.size());
    // Each worker claims the next index atomically, so every host is resolved once and each
    // answers slot is written by one thread only.
    std::atomic<std::size_t> next = 0;
    auto work = [&] {
        for (std::size_t i; (i = next++) < hosts.size();)
            answers[i] = realIPv4Of(hosts[i]);
    };
    {
        std::vector<std::jthread> workers;
        // Never more threads than hosts, and the calling thread is itself a worker: 3 hosts start
        // 2 extra threads, 100 hosts start 15.
        const auto threads = std::min<std::size_t>(hosts.size(), kMaxResolverThreads);
        for (std::size_t t = 1; t < threads; ++t)
            workers.emplace_back(work);
        // Leaving this scope joins every jthread, so answers is complete before it is returned.
        work();
    }
    return answers;
}

// Where the probes would connect: a literal as it is; a name's real addresses, or while the VPN
// hands out fake ones, the last real address the probes saw for it.
std::vector<std::vector<std::string>> addressesOf(const std::vector<std::string> &hosts) {
    auto answers = realIPv4OfEach(hosts);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (!answers[i].empty()) continue;
        // The cache is consulted only for a host with no real address, and it supplies at most one
        // address.
        if (const auto cached = addressCache::lookup(hosts[i])) answers[i].push_back(*cached);
    }
    return answers;
}

// Resolves the hosts on a few threads at once; the answers merged, sorted and unique.
QStringList resolveAll(const std::vector<std::string> &hosts) {
    const auto answers = realIPv4OfEach(hosts);
    std::set<std::string> merged;
    for (const auto &a : answers)
        merged.insert(a.begin(), a.end());
    QStringList result;
    for (const auto &a : merged)
        result << QString::fromStdString(a);
    return result;
}

} // namespace

QStringList probeTargets(const ServerList &servers) {
    std::vector<std::string> names;
    std::vector<int> ports;
    std::set<std::string> hosts;
    for (const auto &server : servers)
        for (const auto &e : server->endpoints()) {
            const std::string host = e.host.toStdString();
            // Once 64 distinct hosts are taken, endpoints with new hosts are skipped, but further
            // endpoints of hosts already taken are still kept.
            if (hosts.size() == kMaxResolvedHosts && !hosts.contains(host)) continue;
            hosts.insert(host);
            names.push_back(host);
            ports.push_back(e.port);
        }
    // names holds one entry per endpoint, so a host with several ports is resolved once for each
    // of them.
    const auto addresses = addressesOf(names);
    std::set<std::string> targets;
    for (std::size_t i = 0; i < names.size(); ++i)
        for (const auto &a : addresses[i])
            targets.insert(a + ':' + std::to_string(ports[i]));
    QStringList result;
    for (const auto &t : targets)
        result << QString::fromStdString(t);
    return result;
}

QCoro::Task<QStringList> resolveIPv4(QStringList hosts) {
    std::vector<std::string> names;
    // mid keeps only the first kMaxResolvedHosts entries, and fewer when the list is shorter.
    for (const auto &h : hosts.mid(0, kMaxResolvedHosts))
        names.push_back(h.toStdString());
    QFuture<QStringList> resolving =
        QtConcurrent::run([names = std::move(names)] { return resolveAll(names); });
    co_return co_await resolving;
}

} // namespace tessaro
