// The firewall guard through the real service and real nftables: a private namespace for the
// machine, joined by a veth pair to a second namespace that plays the LAN router and the
// internet. Nothing leaves the two namespaces.

#include "svc_harness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaro::svc::test {
namespace {

using namespace std::chrono_literals;

constexpr const char *lanRouter = "192.168.77.1"; // private: kept out of the tunnel, never blocked
// Both internet addresses sit on the far end of the veth pair and are reached only through the
// default routes that Internet sets up.
constexpr const char *internetHost = "203.0.113.10";
constexpr const char *internetHost6 = "2001:db8:77::1";
constexpr uid_t ownerUid = 4242; // the application's user, whose probes may reach the servers
constexpr uid_t ordinaryUid = otherUid;

// Returns system()'s raw status, 0 on success.
int sh(const std::string &command) {
    return std::system(command.c_str());
}

// Collects a command's whole standard output; "" when popen fails or the command prints nothing.
std::string output(const std::string &command) {
    std::string text;
    if (FILE *p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            text.append(buffer, n);
        ::pclose(p);
    }
    return text;
}

// Counts occurrences, overlapping ones included, since each search restarts one character after
// the last hit.
int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Serves TCP ports 80 and 443 and DNS on port 53 (UDP echo) on every address of its namespace.
[[noreturn]] void serveInternet() {
    std::vector<int> tcp;
    for (int family : {AF_INET, AF_INET6}) {
        for (std::uint16_t port : {80, 443}) {
            const int fd = ::socket(family, SOCK_STREAM, 0);
            const int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            // IPV6_V6ONLY keeps the IPv6 socket from also claiming the IPv4 port that the separate
            // IPv4 socket binds.
            if (family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
            // The zeroed storage leaves the address as any, so the listeners answer on every
            // address of the namespace.
            sockaddr_storage addr{};
            if (family == AF_INET) {
                auto *a = reinterpret_cast<sockaddr_in *>(&addr);
                a->sin_family = AF_INET;
                a->sin_port = htons(port);
            } else {
                auto *a = reinterpret_cast<sockaddr_in6 *>(&addr);
                a->sin6_family = AF_INET6;
                a->sin6_port = htons(port);
            }
            ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
            ::listen(fd, 64);
            tcp.push_back(fd);
        }
    }
    const int dns = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(53);
    ::bind(dns, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    std::vector<pollfd> fds;
    for (int fd : tcp)
        fds.push_back({fd, POLLIN, 0});
    fds.push_back({dns, POLLIN, 0});
    for (;;) {
        ::poll(fds.data(), fds.size(), -1);
        for (const pollfd &p : fds) {
            if (!(p.revents & POLLIN)) continue;
            if (p.fd != dns) {
                ::close(::accept(p.fd, nullptr, nullptr));
                continue;
            }
            char buffer[512];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                ::recvfrom(dns, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n > 0) ::sendto(dns, buffer, n, 0, reinterpret_cast<sockaddr *>(&from), len);
        }
    }
}

// The second namespace: a veth pair from this one, the LAN router's private address and an
// internet address (both documentation ranges) on its far end, and the default routes through it.
class Internet {
public:
    // Two pipes order the steps: the child unshares its network namespace and writes on ready, the
    // parent moves veth1 into it by pid and sets up its own end, then writes on moved so the child
    // can configure veth1, which only exists there after the move.
    Internet() {
        int ready[2], moved[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(moved), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            char byte = 0;
            if (::unshare(CLONE_NEWNET) != 0) ::_exit(1);
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(moved[0], &byte, 1);
            const std::string setup = std::string("ip link set lo up && ip link set veth1 up") +
                                      " && ip addr add " + lanRouter + "/24 dev veth1" + " && ip addr add " +
                                      internetHost + "/32 dev veth1" + " && ip -6 addr add " + internetHost6 +
                                      "/64 dev veth1 nodad";
            if (std::system(setup.c_str()) != 0) ::_exit(1);
            serveInternet();
        }
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        const std::string setup = "ip link add veth0 type veth peer name veth1 netns " +
                                  std::to_string(pid_) +
                                  " && ip link set veth0 up && ip addr add 192.168.77.2/24 dev veth0" +
                                  " && ip route add default via " + lanRouter +
                                  " && ip -6 addr add 2001:db8:77::2/64 dev veth0 nodad";
        EXPECT_EQ(sh(setup), 0);
        (void)!::write(moved[1], &byte, 1);
        for (int fd : {ready[0], ready[1], moved[0], moved[1]})
            ::close(fd);
        // Root reaching port 80 shows both namespaces are configured before any test relies on
        // them.
        EXPECT_TRUE(waitUntil([] { return reaches(0, internetHost, 80); }, 10s))
            << "the test internet is not up";
    }
    ~Internet() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Deleting veth0 also removes its peer; errors are silenced because the pair may already
        // be gone with the killed namespace.
        sh("ip link del veth0 2>/dev/null");
    }

    // Whether a process of `uid` gets a TCP connection to address:port (or, for UDP, an answer
    // from a DNS server there), within a generous bound.
    static bool reaches(uid_t uid, const std::string &address, std::uint16_t port, bool udp = false) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The group must be set first; after setuid away from root it could no longer be
            // changed.
            if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(2);
            sockaddr_storage addr{};
            socklen_t len;
            // Any colon marks the address as IPv6.
            const bool v6 = address.find(':') != std::string::npos;
            if (v6) {
                auto *a = reinterpret_cast<sockaddr_in6 *>(&addr);
                a->sin6_family = AF_INET6;
                a->sin6_port = htons(port);
                ::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
                len = sizeof *a;
            } else {
                auto *a = reinterpret_cast<sockaddr_in *>(&addr);
                a->sin_family = AF_INET;
                a->sin_port = htons(port);
                ::inet_pton(AF_INET, address.c_str(), &a->sin_addr);
                len = sizeof *a;
            }
            const int fd = ::socket(v6 ? AF_INET6 : AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
            // 3 s send and receive timeouts bound each attempt, so a dropped packet ends in
            // failure instead of a hang.
            timeval tv{3, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0) ::_exit(1);
            // For TCP a completed connect is enough.
            if (!udp) ::_exit(0);
            // For UDP connect only fixes the peer; success needs all 12 bytes of the query to come
            // back from the echo server.
            char query[12] = {0x12, 0x34, 0x01};
            if (::send(fd, query, sizeof query, 0) != sizeof query) ::_exit(1);
            char answer[12];
            ::_exit(::recv(fd, answer, sizeof answer, 0) == sizeof answer ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed by a signal counts as not reaching.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
};

// Looks up the uid of the cores' account by its name.
uid_t coreUid() {
    return ::getpwnam(coreUser)->pw_uid;
}

bool internetOpen() {
    return Internet::reaches(ordinaryUid, internetHost, 80);
}

std::string guardMode() {
    // The guard field of status, or "" when absent.
    return call({{"cmd", "status"}}).value("guard", "");
}

// nft errors are discarded, so "" means the table does not exist.
std::string ourTable() {
    return output("nft list table inet tessaro 2>/dev/null");
}

Json strictStart(bool strict) {
    Json request = startRequest();
    request["strict"] = strict;
    return request;
}

ServiceOptions guardedService(std::map<std::string, std::string> env = {}) {
    ServiceOptions options;
    options.env = std::move(env);
    options.env["TESSARO_OWNER_UID"] = std::to_string(ownerUid);
    return options;
}

// While the tunnel runs, ordinary users and root must be blocked from the internet over IPv4 and
// IPv6, the cores' account and the LAN let through, a name query to the LAN router blocked, and
// only the owner allowed to the listed probe address and port.
TEST(Guard, OnlyTheTunnelTheCoresAndTheLanGetOutWhileOn) {
    Internet internet;
    ASSERT_TRUE(internetOpen());
    ServiceRun run(guardedService());
    Json start = startRequest();
    // Two of the probe entries are not usable addresses; the start must still succeed and let the
    // valid one through.
    start["probe"] = {std::string(internetHost) + ":443", "not-an-address:1", "203.0.113.11:0"};
    ASSERT_EQ(call(start), (Json{{"ok", true}}));
    EXPECT_EQ(guardMode(), "tunnel");

    struct Case {
        const char *what;
        uid_t uid;
        std::string address;
        std::uint16_t port;
        bool udp, reaches;
    };
    const Case cases[] = {
        {"an ordinary user to the internet", ordinaryUid, internetHost, 80, false, false},
        {"root to the internet", 0, internetHost, 80, false, false},
        {"the cores' account to the internet", coreUid(), internetHost, 80, false, true},
        {"an ordinary user to the LAN", ordinaryUid, lanRouter, 80, false, true},
        {"an ordinary user to the internet over IPv6", ordinaryUid, internetHost6, 80, false, false},
        {"the cores' account over IPv6", coreUid(), internetHost6, 80, false, true},
        {"a name query to the LAN router", ordinaryUid, lanRouter, 53, true, false},
        {"the owner's probe to a listed server", ownerUid, internetHost, 443, false, true},
        {"the owner to an unlisted port", ownerUid, internetHost, 80, false, false},
        {"another user to a listed server", ordinaryUid, internetHost, 443, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Internet::reaches(c.uid, c.address, c.port, c.udp), c.reaches) << c.what;

    // A crashed sing-box is respawned; the guard holds through the gap.
    const pid_t singbox = run.cores().back();
    ASSERT_EQ(::kill(singbox, SIGKILL), 0);
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < until)
        ASSERT_FALSE(internetOpen()) << "leaked during the respawn";
    ASSERT_EQ(call({{"cmd", "status"}})["respawns"], 1);

    EXPECT_EQ(call({{"cmd", "stop"}}), (Json{{"ok", true}}));
    EXPECT_EQ(guardMode(), "off");
    EXPECT_TRUE(internetOpen());
    // After stop the internet is open again and the table is gone.
    EXPECT_EQ(ourTable(), "");
}

// sing-box exits after 700 ms on every start, so the service gives up and stops running; without
// strict the guard drops to off and the internet reopens, with strict it stays strict and keeps
// blocking until an explicit stop.
TEST(Guard, AfterAGiveUpOnlyTheStrictSettingKeepsBlocking) {
    Internet internet;
    for (const bool strict : {false, true}) {
        ServiceRun run(guardedService({{"STUB_SINGBOX_EXIT_AFTER_MS", "700"}}));
        ASSERT_EQ(call(strictStart(strict)), (Json{{"ok", true}})) << strict;
        EXPECT_EQ(guardMode(), strict ? "strict" : "tunnel");
        EXPECT_FALSE(internetOpen()) << strict;
        ASSERT_TRUE(waitUntil([] { return call({{"cmd", "status"}})["running"] == false; })) << strict;
        EXPECT_EQ(guardMode(), strict ? "strict" : "off");
        EXPECT_EQ(internetOpen(), !strict) << strict;

        EXPECT_EQ(call({{"cmd", "stop"}}), (Json{{"ok", true}}));
        EXPECT_TRUE(internetOpen()) << strict;
    }
}

// Xray never listening fails a strict start and leaves the guard off; a missing nft program leaves
// a plain start running with the guard unavailable but fails a strict start with guard_failed. In
// every case the internet stays reachable.
TEST(Guard, AFailedStartLowersItAndMissingNftablesOnlyMattersWhenStrict) {
    Internet internet;
    struct Case {
        const char *what;
        std::map<std::string, std::string> env;
        bool strict;
        Json error; // null: the start succeeds
        const char *mode;
    };
    const Case cases[] = {
        {"xray never opens its port", {{"STUB_XRAY_NO_PORT", "1"}}, true, "xray_not_started", "off"},
        {"no nft program", {{"TESSARO_NFT", "/nonexistent/nft"}}, false, nullptr, "unavailable"},
        {"no nft program, strict", {{"TESSARO_NFT", "/nonexistent/nft"}}, true, "guard_failed", "off"},
    };
    for (const Case &c : cases) {
        ServiceRun run(guardedService(c.env));
        const Json reply = call(strictStart(c.strict));
        if (c.error.is_null()) {
            EXPECT_EQ(reply, (Json{{"ok", true}})) << c.what;
        } else {
            EXPECT_EQ(reply["error"], c.error) << c.what << reply;
        }
        EXPECT_EQ(guardMode(), c.mode) << c.what;
        EXPECT_TRUE(internetOpen()) << c.what;
        EXPECT_EQ(call({{"cmd", "status"}})["running"], c.error.is_null()) << c.what;
        call({{"cmd", "stop"}});
    }
}

TEST(Guard, ALeftoverTableIsReplacedNotDoubledAndOtherTablesAreLeftAlone) {
    Internet internet;
    // A table of another owner with a counter rule must survive untouched; grep drops the lines
    // holding packet counts, which change as traffic passes.
    ASSERT_EQ(
        sh("nft add table ip other && nft add chain ip other keep '{ type filter hook output priority 10; }'"
           " && nft add rule ip other keep counter"),
        0);
    const std::string other = output("nft list table ip other | grep -v packets");
    {
        ServiceRun killed(guardedService());
        ASSERT_EQ(call(startRequest()), (Json{{"ok", true}}));
    } // killed with SIGKILL: its table stays behind and keeps blocking
    ASSERT_NE(ourTable(), "");
    EXPECT_FALSE(internetOpen());

    ServiceRun run(guardedService());
    ASSERT_EQ(call(startRequest()), (Json{{"ok", true}}));
    // The new start must replace the leftover: one table, one output chain and one uid match, not
    // two of each.
    EXPECT_EQ(count(output("nft list tables"), "table inet tessaro"), 1);
    EXPECT_EQ(count(ourTable(), "chain output"), 1);
    EXPECT_EQ(count(ourTable(), "meta skuid"), 1);
    EXPECT_EQ(call({{"cmd", "stop"}}), (Json{{"ok", true}}));
    EXPECT_EQ(ourTable(), "");
    EXPECT_EQ(output("nft list table ip other | grep -v packets"), other);

    // A clean exit of a running service removes the table too.
    ASSERT_EQ(call(startRequest()), (Json{{"ok", true}}));
    ASSERT_NE(ourTable(), "");
    // SIGTERM must let the service remove its table as it exits; the first wait ends when either
    // the process or the table is gone, the second requires the table gone.
    ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
    EXPECT_TRUE(waitUntil([&] { return ::kill(run.pid(), 0) != 0 || ourTable().empty(); }, 10s));
    EXPECT_TRUE(waitUntil([] { return ourTable().empty(); }, 10s));
    sh("nft delete table ip other");
}

} // namespace
} // namespace tessaro::svc::test
