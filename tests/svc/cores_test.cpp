// The cores' ports, control secret and privileges against another local user: a second account
// that holds a core's port first, the traffic reading that must never reach it, and a stop that
// must win over a start still waiting for a port.

#include "svc_harness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaro::svc::test {
namespace {

using namespace std::chrono_literals;

// Another local user listening on 127.0.0.1:port; everything it receives is kept.
class Squatter {
public:
    explicit Squatter(std::uint16_t port) {
        // ready only reports a successful bind; data carries the received bytes and is
        // close-on-exec so processes the test spawns later do not inherit it.
        int ready[2], data[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe2(data, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(data[0]);
            // Group first, then user: after setresuid the child could no longer change its group.
            if (::setresgid(otherUid, otherUid, otherUid) != 0 ||
                ::setresuid(otherUid, otherUid, otherUid) != 0)
                ::_exit(1);
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(port);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            for (;;) {
                // Connections are served one after another, each read until the peer closes.
                const int c = ::accept(fd, nullptr, nullptr);
                char buffer[4096];
                ssize_t n;
                while ((n = ::recv(c, buffer, sizeof buffer, 0)) > 0)
                    (void)!::write(data[1], buffer, static_cast<std::size_t>(n));
                ::close(c);
            }
        }
        ::close(ready[1]);
        ::close(data[1]);
        char c;
        // If the child exits before binding, its copy of ready[1] closes with it, so this read
        // returns 0 and the expectation fails with the port in its message.
        EXPECT_EQ(::read(ready[0], &c, 1), 1) << "the squatter could not bind " << port;
        ::close(ready[0]);
        data_ = data[0];
        ::fcntl(data_, F_SETFL, O_NONBLOCK);
    }
    // SIGKILL then waitpid reaps the child, so it does not linger as a zombie.
    ~Squatter() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(data_);
    }
    // Drains the pipe until read reports nothing more (EAGAIN) or end of file; "" means nothing
    // reached the squatter.
    std::string received() {
        std::string all;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(data_, buffer, sizeof buffer)) > 0)
            all.append(buffer, static_cast<std::size_t>(n));
        return all;
    }

private:
    pid_t pid_ = -1;
    int data_ = -1;
};

// Each of 10808, 10809 and 9090 is held in turn by another user before start; the start must fail
// with port_busy naming that uid, leave no core running, and send nothing to the squatter, traffic
// query included.
TEST(Cores, AnotherUsersListenerFailsTheStartAndHearsNothing) {
    for (const std::uint16_t port : {std::uint16_t(10808), std::uint16_t(10809), std::uint16_t(9090)}) {
        // A fresh service per port, so one port's failed start cannot carry over to the next.
        ServiceRun run;
        Squatter squatter(port);
        const std::string held = "port " + std::to_string(port) + " held by uid " + std::to_string(otherUid);
        EXPECT_EQ(call(startRequest()), (Json{{"detail", held}, {"error", "port_busy"}, {"ok", false}}))
            << port;
        EXPECT_TRUE(run.cores().empty()) << port;
        EXPECT_EQ(call({{"cmd", "status"}})["running"], false) << port;
        // Traffic readings go to no one while the tunnel is off.
        EXPECT_EQ(call({{"cmd", "traffic"}}), (Json{{"ok", true}, {"running", false}})) << port;
        EXPECT_EQ(squatter.received(), "") << port;
    }
}

TEST(Cores, AListenerThatIsNotTheCoresIsNeverTakenForIt) {
    // sing-box runs but never opens its port; another user does.
    ServiceOptions options;
    options.env["STUB_SINGBOX_NO_PORT"] = "1";
    ServiceRun run(options);
    // The start runs on its own thread because it blocks waiting for sing-box's port; the squatter
    // binds 9090 only once both cores exist, so the wait must notice a listener of another uid
    // rather than accept it as the core's.
    std::future<Json> start = std::async(std::launch::async, [] { return call(startRequest()); });
    ASSERT_TRUE(waitUntil([&] { return run.cores().size() == 2; }, 10s));
    Squatter squatter(9090);
    ASSERT_EQ(start.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(start.get(), (Json{{"detail", "port 9090 held by uid " + std::to_string(otherUid)},
                                 {"error", "port_busy"},
                                 {"ok", false}}));
    EXPECT_TRUE(run.cores().empty());
    EXPECT_EQ(call({{"cmd", "traffic"}}), (Json{{"ok", true}, {"running", false}}));
    EXPECT_EQ(squatter.received(), "");
}

TEST(Cores, TrafficComesFromTheServiceWhileTheTunnelRuns) {
    ServiceRun run;
    EXPECT_EQ(call({{"cmd", "traffic"}}), (Json{{"ok", true}, {"running", false}}));
    ASSERT_EQ(call(startRequest()), (Json{{"ok", true}}));
    // Two readings in a row: the second must show more bytes down than the first and a positive up
    // count, so the figures change between calls rather than being fixed.
    const Json first = call({{"cmd", "traffic"}});
    const Json second = call({{"cmd", "traffic"}});
    EXPECT_EQ(first["running"], true) << first;
    EXPECT_GT(second["down"].get<double>(), first["down"].get<double>()) << first << second;
    EXPECT_GT(second["up"].get<double>(), 0.0) << second;
    EXPECT_EQ(call({{"cmd", "stop"}}), (Json{{"ok", true}}));
    EXPECT_EQ(call({{"cmd", "traffic"}}), (Json{{"ok", true}, {"running", false}}));
}

// One sing-box document is started twice, with a user_id rule and with a process_name rule; only
// the process_name rule may give sing-box the extra capabilities, checked in both the effective
// and ambient sets.
TEST(Cores, SingboxGetsProcessPrivilegesOnlyToMatchPrograms) {
    const Json plain = Json::parse(singboxDocument());
    Json byUser = plain, byProgram = plain;
    byUser["route"] = {{"rules", Json::array({{{"user_id", {101}}, {"outbound", "direct"}}})}};
    byProgram["route"] = {{"rules", Json::array({{{"process_name", {"steam"}}, {"outbound", "direct"}}})}};
    const std::pair<Json, const char *> cases[] = {
        {byUser, "0000000000001000"},    // NET_ADMIN
        {byProgram, "0000000000081004"}, // NET_ADMIN, DAC_READ_SEARCH, SYS_PTRACE
    };
    for (const auto &[doc, caps] : cases) {
        ServiceRun run;
        ASSERT_EQ(call({{"cmd", "start"}, {"xray", xrayDocument()}, {"singbox", doc.dump()}}),
                  (Json{{"ok", true}}))
            << doc;
        bool seen = false;
        // Cores are told apart by their command line, which for sing-box starts with the run
        // folder's sing-box path; seen makes sure at least one core matched.
        for (pid_t core : run.cores()) {
            if (!readText("/proc/" + std::to_string(core) + "/cmdline")
                     .starts_with(run.folder() + "/sing-box"))
                continue;
            seen = true;
            const std::string status = readText("/proc/" + std::to_string(core) + "/status");
            for (const char *set : {"CapEff", "CapAmb"})
                EXPECT_NE(status.find(std::string("\n") + set + ":\t" + caps + "\n"), std::string::npos)
                    << doc << status;
        }
        EXPECT_TRUE(seen);
    }
}

// Stop arrives while start is still waiting for sing-box's port, which never opens; stop must
// answer within 10 s and start within 1 s more with error "stopped", with both cores gone.
TEST(Cores, StopDuringAStartWaitingForAPortWins) {
    ServiceOptions options;
    options.env["STUB_SINGBOX_NO_PORT"] = "1";
    ServiceRun run(options);
    std::future<Json> start = std::async(std::launch::async, [] { return call(startRequest()); });
    ASSERT_TRUE(waitUntil([&] { return run.cores().size() == 2; }, 10s));
    std::future<Json> stop = std::async(std::launch::async, [] { return call({{"cmd", "stop"}}); });
    // The port wait alone would last 35 s; both answers come well before.
    ASSERT_EQ(stop.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(stop.get(), (Json{{"ok", true}}));
    ASSERT_EQ(start.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(start.get(), (Json{{"error", "stopped"}, {"ok", false}}));
    EXPECT_TRUE(run.cores().empty());
    // No zombie children: the stopped cores were waited for, not only killed.
    EXPECT_TRUE(run.zombieChildren().empty());
    EXPECT_EQ(call({{"cmd", "status"}})["running"], false);
}

} // namespace
} // namespace tessaro::svc::test
