// pingServers over 1,000 servers (a third answering after a known delay, a third refusing, a third
// silent), the same with some names behind a DNS server that never answers, resolveIPv4 of 64 local
// names, and fetchConfigs of a 10,000-link subscription.

#include "fixtures/fake_backend.h"
#include "fixtures/held_resolver.h"
#include "fixtures/tun_peer.h"
#include "net/probes.h"
#include "net/subscription_fetch.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <thread>

using namespace tessaro;
using namespace tessaro::testing;
using namespace std::chrono_literals;

namespace {

constexpr auto kDelay = 30ms;
// How long the resolver waits for the DNS server before giving a name up, and how many of the 1,000
// servers have such a name.
constexpr int kDeadNameSeconds = 5;
constexpr int kDeadNameEvery = 40;

int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return 0;
}

template <class T> T run(QCoro::Task<T> task) {
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}

ServerPtr server(const char *host, int index) {
    const QJsonObject doc{
        {"outbounds",
         QJsonArray{QJsonObject{
             {"protocol", "vless"},
             {"settings",
              QJsonObject{{"vnext", QJsonArray{QJsonObject{{"address", host}, {"port", 443}}}}}}}}}};
    return std::make_shared<ServerConfig>(doc, index);
}

void PingServers(benchmark::State &state) {
    TunPeer peer(kDelay);
    ServerList servers;
    for (int i = 0; i < 1000; ++i)
        servers << server(i % 3 == 0   ? TunPeer::kAnswering
                          : i % 3 == 1 ? TunPeer::kRefusing
                                       : TunPeer::kSilent,
                          i);
    int peakThreads = 0;
    double worstError = 0;
    for (auto _ : state) {
        std::atomic<bool> done = false;
        std::thread sampler([&] {
            while (!done) {
                peakThreads = std::max(peakThreads, threadCount());
                std::this_thread::sleep_for(2ms);
            }
        });
        const auto results = run(pingServers(servers));
        done = true;
        sampler.join();
        for (int i = 0; i < 1000; i += 3) {
            const double error = results[i] ? std::abs(*results[i] - int(kDelay.count())) : 1e9;
            worstError = std::max(worstError, error);
        }
    }
    state.counters["peak_threads"] = peakThreads - 1; // less the sampler
    state.counters["worst_latency_error_ms"] = worstError;
}
BENCHMARK(PingServers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void PingServersWithDeadNames(benchmark::State &state) {
    TunPeer peer(kDelay);
    HeldResolver dns(kDeadNameSeconds); // never released: every name not in /etc/hosts times out
    if (!dns.ready()) {
        state.SkipWithError("no DNS stand-in (needs a private mount namespace)");
        return;
    }
    ServerList servers;
    std::vector<std::string> dead;
    for (int i = 0; i < 1000; ++i) {
        if (i % kDeadNameEvery == 0) dead.push_back("dead-" + std::to_string(i) + ".invalid");
        const char *host = i % kDeadNameEvery == 0 ? dead.back().c_str()
                           : i % 3 == 0            ? TunPeer::kAnswering
                           : i % 3 == 1            ? TunPeer::kRefusing
                                                   : TunPeer::kSilent;
        servers << server(host, i);
    }
    int peakThreads = 0;
    for (auto _ : state) {
        std::atomic<bool> done = false;
        std::thread sampler([&] {
            while (!done) {
                peakThreads = std::max(peakThreads, threadCount());
                std::this_thread::sleep_for(2ms);
            }
        });
        benchmark::DoNotOptimize(run(pingServers(servers)));
        done = true;
        sampler.join();
    }
    state.counters["dead_names"] = double(dead.size());
    state.counters["dead_name_timeout_s"] = kDeadNameSeconds;
    state.counters["peak_threads"] = peakThreads - 2; // less the sampler and the DNS stand-in
}
BENCHMARK(PingServersWithDeadNames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void ResolveLocalNames(benchmark::State &state) {
    QStringList hosts;
    for (int i = 0; i < 64; ++i)
        hosts << (i % 2 ? QStringLiteral("localhost") : QStringLiteral("127.0.0.%1").arg(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(run(resolveIPv4(hosts)));
}
BENCHMARK(ResolveLocalNames)->Unit(benchmark::kMillisecond)->UseRealTime();

void FetchLargeSubscription(benchmark::State &state) {
    FakeBackend site;
    std::string body;
    for (int i = 0; i < 10000; ++i)
        body += "vless://3f1c9a6e-7b2d-4e0a-9c51-2d7f8e4b6a10@10.9." + std::to_string(i / 250) + "." +
                std::to_string(i % 250) + ":443?type=tcp&security=reality&pbk=k&sni=a.example#Server%20" +
                std::to_string(i) + "\n";
    Answer answer;
    answer.body = body;
    // Not a text type: the fixture would brotli-compress a text body for Qt and mostly measure that.
    answer.contentType = "application/octet-stream";
    site.on("GET", "/sub/BENCH", answer);
    const QString url = QString::fromStdString(site.origin() + "/sub/BENCH");
    for (auto _ : state) {
        const auto servers = run(fetchConfigs(url));
        if (!servers || servers->size() != 10000) state.SkipWithError("subscription not parsed");
    }
}
BENCHMARK(FetchLargeSubscription)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    if (unshare(CLONE_NEWNET) != 0 || std::system("ip link set lo up") != 0) {
        std::fprintf(stderr, "bench_net: needs root for a private network namespace; skipped\n");
        return 0;
    }
    // A private mount namespace lets the DNS stand-in replace the resolver file for this process only.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        std::fprintf(stderr, "bench_net: no private mount namespace; the dead-name benchmark is skipped\n");
    // The website and the settings stay inside a throwaway folder and loopback.
    const QString home = QDir::tempPath() + QStringLiteral("/bench_net-home");
    qputenv("XDG_CONFIG_HOME", home.toUtf8());
    qputenv("TESSARO_WEB_ORIGIN", "http://127.0.0.1:1");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(home).removeRecursively();
    return 0;
}
