// The service under many connections: a burst of concurrent pings, silent clients dropped after
// the receive timeout while others are served, and no growth over 100,000 requests.

#include "svc_harness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace tessaro::svc::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string pingRequest = "{\"cmd\":\"ping\"}\n";
const std::string pingReply = "{\"ok\":true,\"version\":\"0.16.0\"}\n";

int openConnection() {
    const int fd = connectService();
    EXPECT_GE(fd, 0) << std::strerror(errno);
    return fd;
}

std::string readAll(int fd) {
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

// Sends a ping on each of `count` connections before reading any reply, so that the service holds
// them all at once; returns how many were answered.
int concurrentPings(int count) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        fds.push_back(openConnection());
        EXPECT_EQ(::send(fds.back(), pingRequest.data(), pingRequest.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(pingRequest.size()));
    }
    int answered = 0;
    for (int fd : fds) {
        answered += readAll(fd) == pingReply;
        ::close(fd);
    }
    return answered;
}

class Load : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        // 100,000 connections in a few seconds leave that many closed ones waiting out their
        // TIME_WAIT: give this namespace the whole port range and let loopback reuse them.
        std::ofstream("/proc/sys/net/ipv4/ip_local_port_range") << "1024 65535\n";
        std::ofstream("/proc/sys/net/ipv4/tcp_tw_reuse") << "1\n";
    }
};

TEST_F(Load, ThousandConcurrentPingsAreAllAnswered) {
    ServiceRun run;
    EXPECT_EQ(concurrentPings(1000), 1000);
}

TEST_F(Load, SilentClientsAreDroppedWhileOthersAreServedWithoutGrowth) {
    ServiceRun run;
    // The warm-up reaches the concurrency used below: glibc keeps a few freed thread stacks and
    // per-thread arenas for reuse, a one-off fill that is not growth.
    concurrentPings(200);
    for (int i = 0; i < 2000; ++i)
        exchange(pingRequest);
    const int baseThreads = 4; // main, listener, exit monitor, watchdog
    ASSERT_TRUE(waitUntil([&] { return run.threads() == baseThreads; }, 5s));
    const int baseDescriptors = run.openDescriptors();
    const long baseRss = run.residentKb();

    std::vector<int> silent;
    for (int i = 0; i < 200; ++i)
        silent.push_back(openConnection());
    const auto silentSince = Clock::now();

    int answered = 0;
    for (int i = 0; i < 100000; ++i)
        answered += exchange(pingRequest) == pingReply;
    EXPECT_EQ(answered, 100000);

    // Each silent client sees the connection closed, with no reply, once 15 s have passed.
    int dropped = 0;
    for (int fd : silent) {
        pollfd p{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(silentSince + 30s - Clock::now());
        if (::poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 0))) == 1 && readAll(fd).empty())
            ++dropped;
        ::close(fd);
    }
    EXPECT_EQ(dropped, 200);
    EXPECT_GE(Clock::now() - silentSince, 14900ms);

    EXPECT_TRUE(waitUntil([&] { return run.threads() == baseThreads; }, 5s)) << run.threads() << " threads";
    EXPECT_TRUE(waitUntil([&] { return run.openDescriptors() == baseDescriptors; }, 5s))
        << run.openDescriptors() << " descriptors, " << baseDescriptors << " before";
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer's allocator keeps freed memory in quarantine
    EXPECT_LE(run.residentKb(), baseRss + 128) << "resident memory grew from " << baseRss << " kB";
#else
    (void)baseRss;
#endif
}

} // namespace
} // namespace tessaro::svc::test
