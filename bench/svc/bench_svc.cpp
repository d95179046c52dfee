// Whole-process figures of tessaro-svc: "ping" round trips (1 and 50 parallel clients, median and
// 99th percentile; clients back to back, or pausing 10 ms between pings), resident memory idle and
// after 100,000 requests, with 64 silent connections held (the limit) and with 200 slow
// connections from another user (when run as root), stripped binary size.
// The service runs from a temporary folder with its socket there; nothing else is started.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One JSON request terminated by a newline, sent unchanged on every connection.
const std::string pingRequest = "{\"cmd\":\"ping\"}\n";

// Returns a connected descriptor, or -1 after closing the socket when connect fails. SOCK_CLOEXEC
// keeps these descriptors out of programs started later with exec.
int connectTo(const std::string &socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Returns true once the whole request is sent and recv returns data. MSG_WAITALL waits for 128
// bytes or the end of the stream, so a shorter reply completes only when the service closes the
// connection, and that close is part of every timed round trip. MSG_NOSIGNAL reports a closed peer
// as an error instead of raising SIGPIPE.
bool ping(const std::string &socketPath) {
    const int fd = connectTo(socketPath);
    bool ok = false;
    if (fd >= 0 && ::send(fd, pingRequest.data(), pingRequest.size(), MSG_NOSIGNAL) ==
                       static_cast<ssize_t>(pingRequest.size())) {
        char buffer[128];
        ok = ::recv(fd, buffer, sizeof buffer, MSG_WAITALL) > 0;
    }
    if (fd >= 0) ::close(fd);
    return ok;
}

class Service {
public:
    // Copies the service binary into a fresh temporary folder and forks. The child execs the copy
    // with "run", with its socket placed inside that folder, and exits 127 if exec fails.
    Service() {
        char tmpl[] = "/tmp/tessaro-svc-bench.XXXXXX";
        folder_ = ::mkdtemp(tmpl);
        // mkdtemp creates the folder private to its owner; opening it up lets the other user in
        // residentMemoryAndSize reach the socket beneath it.
        fs::permissions(folder_, static_cast<fs::perms>(0755));
        fs::copy_file(SVC_BINARY, folder_ + "/tessaro-svc");
        socket_ = folder_ + "/run/svc.sock";
        const std::string exe = folder_ + "/tessaro-svc";
        const std::string owner = std::to_string(::getuid());
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("TESSARO_SVC_SOCKET", socket_.c_str(), 1);
            ::setenv("TESSARO_OWNER_UID", owner.c_str(), 1);
            ::setenv("TESSARO_PROBE_ENDPOINTS", "127.0.0.1:9=probe.test", 1);
            ::execl(exe.c_str(), exe.c_str(), "run", nullptr);
            ::_exit(127);
        }
        // Waits until the service answers a ping: at most 200 tries 10 ms apart, about 2 s in all.
        for (int i = 0; i < 200 && !ping(socket_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Sends SIGKILL, then waitpid reaps the child before the folder with its socket and binary
    // copy is removed.
    ~Service() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        fs::remove_all(folder_);
    }
    const std::string &socket() const { return socket_; }
    const std::string &folder() const { return folder_; }
    // Reads VmRSS, in kB, from the child's status file; returns -1 when that entry is missing.
    long residentKb() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
        return -1;
    }

private:
    std::string folder_, socket_;
    pid_t pid_ = -1;
};

// Sorts the samples in place and takes the lower nearest rank, then converts microseconds to
// milliseconds. With 600 samples, p = 0.99 picks index 593 (0.99 × 599, truncated).
double percentileMs(std::vector<double> &us, double p) {
    std::sort(us.begin(), us.end());
    return us[static_cast<std::size_t>(p * static_cast<double>(us.size() - 1))] / 1000.0;
}

// Each client thread pings perClient times into its own latency and failure slots, so threads
// share no counters. Samples accumulate over all iterations, e.g. 50 clients × 200 pings × 3
// iterations = 30,000.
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
                    failures[c] += !ping(service.socket());
                    // The timed span covers connect, request, reply and close; the pause comes
                    // after it.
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

// Runs once; each reading follows a 300 ms wait so the service can settle before its resident size
// is read.
void residentMemoryAndSize(benchmark::State &state) {
    for (auto _ : state) {
        Service service;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.counters["idle_rss_kb"] = static_cast<double>(service.residentKb());
        for (int i = 0; i < 100000; ++i)
            ping(service.socket());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.counters["rss_after_100k_kb"] = static_cast<double>(service.residentKb());

        // The connection limit held by silent clients: one thread and one request buffer each.
        std::vector<int> held;
        // Failed connects give -1, and those are skipped when closing.
        for (int i = 0; i < 64; ++i)
            held.push_back(connectTo(service.socket()));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.counters["rss_64_held_kb"] = static_cast<double>(service.residentKb());
        for (int fd : held)
            if (fd >= 0) ::close(fd);

        // Another user's slow connections are refused at accept: no thread, nothing read.
        if (::getuid() == 0) {
            ::chmod(service.socket().c_str(), 0666);
            // The child writes one byte to the pipe once all 200 connections are open, so the
            // reading below waits for them.
            int ready[2];
            // continue skips the rest of the iteration, including the stripped size.
            if (::pipe(ready) != 0) continue;
            const pid_t other = ::fork();
            if (other == 0) {
                // The child switches to group and user 65534, a different identity from the root
                // parent. It opens 200 connections, each holding an incomplete request, then
                // pauses until killed.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
                std::vector<int> fds;
                for (int i = 0; i < 200; ++i) {
                    fds.push_back(connectTo(service.socket()));
                    (void)!::send(fds.back(), "{", 1, MSG_NOSIGNAL);
                }
                (void)!::write(ready[1], "r", 1);
                ::pause();
            }
            char c;
            (void)!::read(ready[0], &c, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            state.counters["rss_200_refused_kb"] = static_cast<double>(service.residentKb());
            ::kill(other, SIGKILL);
            ::waitpid(other, nullptr, 0);
            ::close(ready[0]);
            ::close(ready[1]);
        }
        // strip writes a separate copy, leaving the binary the service runs from unchanged; the
        // size is recorded only when strip succeeds.
        const std::string stripped = service.folder() + "/stripped";
        const std::string cmd = "strip -o " + stripped + " " + service.folder() + "/tessaro-svc";
        if (std::system(cmd.c_str()) == 0)
            state.counters["stripped_bytes"] = static_cast<double>(fs::file_size(stripped));
    }
}
BENCHMARK(residentMemoryAndSize)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
