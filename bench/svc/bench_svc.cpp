// Whole-process figures of tessaro-svc: "ping" round trips (1 and 50 parallel clients, median and
// 99th percentile; clients back to back, or pausing 10 ms between pings), resident memory idle and
// after 100,000 requests, stripped binary size.
// The service runs from a temporary folder on a free loopback port; nothing else is started.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string pingRequest = "{\"cmd\":\"ping\"}\n";

std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

bool ping(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        ::send(fd, pingRequest.data(), pingRequest.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(pingRequest.size())) {
        char buffer[128];
        ok = ::recv(fd, buffer, sizeof buffer, MSG_WAITALL) > 0;
    }
    ::close(fd);
    return ok;
}

class Service {
public:
    Service() {
        char tmpl[] = "/tmp/tessaro-svc-bench.XXXXXX";
        folder_ = ::mkdtemp(tmpl);
        fs::copy_file(SVC_BINARY, folder_ + "/tessaro-svc");
        port_ = freePort();
        const std::string exe = folder_ + "/tessaro-svc";
        const std::string port = std::to_string(port_), owner = std::to_string(::getuid());
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("TESSARO_SVC_PORT", port.c_str(), 1);
            ::setenv("TESSARO_OWNER_UID", owner.c_str(), 1);
            ::setenv("TESSARO_PROBE_ENDPOINTS", "127.0.0.1:9=probe.test", 1);
            ::execl(exe.c_str(), exe.c_str(), "run", nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 200 && !ping(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Service() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        fs::remove_all(folder_);
    }
    std::uint16_t port() const { return port_; }
    const std::string &folder() const { return folder_; }
    long residentKb() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
        return -1;
    }

private:
    std::string folder_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
};

double percentileMs(std::vector<double> &us, double p) {
    std::sort(us.begin(), us.end());
    return us[static_cast<std::size_t>(p * static_cast<double>(us.size() - 1))] / 1000.0;
}

void pingRoundTrip(benchmark::State &state) {
    const int clients = static_cast<int>(state.range(0));
    const auto pause = std::chrono::milliseconds(state.range(1));
    constexpr int perClient = 200;
    Service service;
    std::vector<double> all;
    long failed = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(clients);
        std::vector<long> failures(clients, 0);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                for (int i = 0; i < perClient; ++i) {
                    const auto start = Clock::now();
                    failures[c] += !ping(service.port());
                    latencies[c].push_back(
                        std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                    std::this_thread::sleep_for(pause);
                }
            });
        }
        for (auto &t : threads)
            t.join();
        for (int c = 0; c < clients; ++c) {
            all.insert(all.end(), latencies[c].begin(), latencies[c].end());
            failed += failures[c];
        }
    }
    state.counters["median_ms"] = percentileMs(all, 0.5);
    state.counters["p99_ms"] = percentileMs(all, 0.99);
    state.counters["failed"] = static_cast<double>(failed);
    state.SetItemsProcessed(static_cast<std::int64_t>(all.size()));
}
BENCHMARK(pingRoundTrip)
    ->ArgNames({"clients", "pause_ms"})
    ->Args({1, 0})
    ->Args({50, 0})
    ->Args({50, 10})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void residentMemoryAndSize(benchmark::State &state) {
    for (auto _ : state) {
        Service service;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.counters["idle_rss_kb"] = static_cast<double>(service.residentKb());
        for (int i = 0; i < 100000; ++i)
            ping(service.port());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.counters["rss_after_100k_kb"] = static_cast<double>(service.residentKb());
        const std::string stripped = service.folder() + "/stripped";
        const std::string cmd = "strip -o " + stripped + " " + service.folder() + "/tessaro-svc";
        if (std::system(cmd.c_str()) == 0)
            state.counters["stripped_bytes"] = static_cast<double>(fs::file_size(stripped));
    }
}
BENCHMARK(residentMemoryAndSize)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
