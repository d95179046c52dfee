// The service under many connections: the connection limit and root's slot, silent clients dropped after the
// request deadline while others are served, no growth over 100,000 requests, other users' slow
// connections costing nothing, and no thread to be had ending only the connection.

#include "svc_harness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace tessaro::svc::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string pingRequest = "{\"cmd\":\"ping\"}\n";
const std::string pingReply = "{\"ok\":true,\"version\":\"0.17.0\"}\n";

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
    }
};

// True when the service closed `fd` without a reply within 5 s.
bool closedWithoutReply(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 5000) == 1 && readAll(fd).empty();
}

TEST_F(Load, SixtyFourConnectionsAtOnceAndExtrasClosedAtOnce) {
    ServiceRun run;
    EXPECT_EQ(concurrentPings(64), 64);
    // Those connections' threads may still be ending; each counts against the limit until it has.
    ASSERT_TRUE(waitUntil([&] { return run.threads() == 4; }, 5s)) << run.threads() << " threads";

    std::vector<int> held;
    for (int i = 0; i < 64; ++i)
        held.push_back(openConnection());
    ASSERT_TRUE(waitUntil([&] { return run.threads() == 4 + 64; }, 5s)) << run.threads() << " threads";
    const int extra = openConnection();
    EXPECT_TRUE(closedWithoutReply(extra)) << "a 65th connection was kept";
    ::close(extra);
    // The held ones are still served.
    for (int fd : held) {
        EXPECT_EQ(::send(fd, pingRequest.data(), pingRequest.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(pingRequest.size()));
        EXPECT_EQ(readAll(fd), pingReply);
        ::close(fd);
    }
    EXPECT_EQ(exchange(pingRequest), pingReply);
}

TEST_F(Load, SilentClientsAreDroppedWhileOthersAreServedWithoutGrowth) {
    ServiceRun run;
    // The warm-up reaches the concurrency used below (up to the connection limit): glibc keeps a few
    // freed thread stacks and per-thread arenas for reuse, a one-off fill that is not growth.
    concurrentPings(64);
    for (int i = 0; i < 2000; ++i)
        exchange(pingRequest);
    const int baseThreads = 4; // main, listener, exit monitor, watchdog
    ASSERT_TRUE(waitUntil([&] { return run.threads() == baseThreads; }, 5s));
    const int baseDescriptors = run.openDescriptors();
    const long baseRss = run.residentKb();

    // Silent clients take connection slots for the whole deadline: stay below the limit.
    std::vector<int> silent;
    for (int i = 0; i < 50; ++i)
        silent.push_back(openConnection());
    const auto silentSince = Clock::now();

    int answered = 0;
    for (int i = 0; i < 100000; ++i)
        answered += exchange(pingRequest) == pingReply;
    EXPECT_EQ(answered, 100000);

    // Each silent client sees the connection closed, with no reply, once 15 s have passed; a client
    // that trickles a byte now and then gets no longer.
    int dropped = 0;
    for (int fd : silent) {
        pollfd p{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(silentSince + 30s - Clock::now());
        if (::poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 0))) == 1 && readAll(fd).empty())
            ++dropped;
        ::close(fd);
    }
    EXPECT_EQ(dropped, 50);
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

long statusKb(pid_t pid, const std::string &field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

TEST_F(Load, OtherUsersSlowConnectionsCostNothing) {
    ServiceRun run;
    concurrentPings(64); // warm-up, as above
    ASSERT_TRUE(waitUntil([&] { return run.threads() == 4; }, 5s));
    const long baseRss = run.residentKb();
    ASSERT_EQ(::chmod(serviceSocket().c_str(), 0666), 0);

    // 200 connections from another user, each sending a byte at a time and never finishing.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(otherUid) != 0) ::_exit(2);
        std::vector<int> fds;
        for (int i = 0; i < 200; ++i) {
            fds.push_back(connectService());
            (void)!::send(fds.back(), "{", 1, MSG_NOSIGNAL);
        }
        (void)!::write(ready[1], "r", 1);
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(exchange(pingRequest), pingReply) << "the service stopped answering";
    EXPECT_TRUE(waitUntil([&] { return run.threads() == 4; }, 5s)) << run.threads() << " threads";
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer's allocator keeps freed memory in quarantine
    EXPECT_LE(run.residentKb(), baseRss + 2048) << "resident memory grew from " << baseRss << " kB";
#else
    (void)baseRss;
#endif
    (void)!::write(release[1], "x", 1);
    ::waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

TEST_F(Load, TheOwnersConnectionsLeaveASlotForRoot) {
    ServiceOptions options;
    options.env["TESSARO_OWNER_UID"] = std::to_string(otherUid);
    ServiceRun run(options);
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(otherUid) != 0) ::_exit(2);
        std::vector<int> fds;
        for (int i = 0; i < 64; ++i)
            fds.push_back(connectService());
        (void)!::write(ready[1], "r", 1);
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_TRUE(waitUntil([&] { return run.threads() == 4 + 63; }, 5s)) << run.threads() << " threads";
    EXPECT_EQ(exchange(pingRequest), pingReply) << "root found no slot";
    (void)!::write(release[1], "x", 1);
    ::waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

// Not in the sanitizer build: its shadow memory does not fit an address-space limit.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(Load, NoThreadToBeHadEndsOnlyTheConnection) {
    ServiceRun run;
    // Room for about two more thread stacks: later connections find no thread to run on.
    const rlimit limit{static_cast<rlim_t>(statusKb(run.pid(), "VmSize") + 20 * 1024) * 1024,
                       static_cast<rlim_t>(statusKb(run.pid(), "VmSize") + 20 * 1024) * 1024};
    ASSERT_EQ(::prlimit(run.pid(), RLIMIT_AS, &limit, nullptr), 0);

    std::vector<int> held;
    for (int i = 0; i < 40; ++i)
        held.push_back(openConnection());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(::kill(run.pid(), 0), 0);
    EXPECT_LT(run.threads(), 4 + 40) << "the limit did not bite";
    for (int fd : held)
        ::close(fd);
    EXPECT_TRUE(waitUntil([] { return exchange(pingRequest) == pingReply; }, 10s));
    EXPECT_EQ(::kill(run.pid(), 0), 0) << "the service ended";
}
#endif

} // namespace
} // namespace tessaro::svc::test
