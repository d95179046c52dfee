// Latency probes and resolution, run in a namespace of the test's own: loopback listeners, refused
// ports, a listener whose full queue drops SYNs, and a TUN peer answering after a set delay.

#include "net_test_env.h"

#include "fixtures/held_resolver.h"
#include "fixtures/tun_peer.h"
#include "net/address_cache.h"
#include "net/probes.h"
#include "net/tcp_probe.h"
#include "skip.h"

#include "core/subscription.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <cstdlib>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tessaro;
using namespace tessaro::testing;
using namespace std::chrono_literals;

namespace {

// A loopback listener; with `fill`, its accept queue is filled so further SYNs are dropped.
class Listener {
public:
    explicit Listener(bool fill = false) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        listen(fd_, fill ? 0 : 128);
        getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &size);
        port_ = ntohs(a.sin_port);
        for (int i = 0; fill && i < 3; ++i) {
            const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a);
            fillers_.push_back(c);
        }
        if (fill) usleep(100000);
    }
    ~Listener() {
        for (int c : fillers_)
            close(c);
        close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

int closedPort() {
    Listener l;
    return l.port(); // closed again when `l` goes
}

ServerPtr server(const QStringList &endpoints) {
    QJsonArray vnext;
    for (const auto &e : endpoints)
        vnext.append(QJsonObject{{"address", e.section(':', 0, 0)}, {"port", e.section(':', 1).toInt()}});
    const QJsonObject doc{
        {"outbounds",
         QJsonArray{QJsonObject{{"protocol", "vless"}, {"settings", QJsonObject{{"vnext", vnext}}}}}}};
    return std::make_shared<ServerConfig>(doc, 0);
}

TEST(TcpPing, LoopbackAnswersRefusesAndStaysSilent) {
    Listener open;
    const auto fast = tcpPing(QStringLiteral("127.0.0.1"), open.port(), 2500);
    ASSERT_TRUE(fast);
    EXPECT_EQ(*fast, 1); // a sub-millisecond handshake counts as 1
    EXPECT_FALSE(tcpPing(QStringLiteral("127.0.0.1"), closedPort(), 2500));
    EXPECT_FALSE(tcpPing(QStringLiteral("no-such-host.invalid"), 443, 2500));

    Listener full(true);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(tcpPing(QStringLiteral("127.0.0.1"), full.port(), 300));
    EXPECT_GE(timer.elapsed(), 290);
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(TcpPing, FakeAddressesUseTheLastRealOne) {
    Listener open;
    // A host the resolver answers with a fake address and that was never seen: no probe.
    EXPECT_FALSE(tcpPing(QStringLiteral("198.18.0.7"), open.port(), 500));
    addressCache::remember("198.19.0.9", "127.0.0.1");
    EXPECT_TRUE(tcpPing(QStringLiteral("198.19.0.9"), open.port(), 500));
    // Real answers are remembered for the host as written.
    EXPECT_TRUE(tcpPing(QStringLiteral("localhost"), open.port(), 500));
    EXPECT_EQ(addressCache::lookup("localhost"), "127.0.0.1");
}

TEST(PingServers, BestEndpointPerServerInOrder) {
    Listener open;
    const QString up = QStringLiteral("127.0.0.1:%1").arg(open.port());
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    const ServerList servers{
        server({refused, up}),
        std::make_shared<ServerConfig>(QJsonObject{{"outbounds", QJsonArray{}}}, 1), // no endpoints
        server({refused}),
        server({up}),
    };
    const auto results = run(pingServers(servers));
    ASSERT_EQ(results.size(), 4);
    // Loopback answers in well under a millisecond, but a loaded machine may take longer.
    ASSERT_TRUE(results[0]);
    EXPECT_GE(*results[0], 1);
    EXPECT_FALSE(results[1]);
    EXPECT_FALSE(results[2]);
    ASSERT_TRUE(results[3]);
    EXPECT_GE(*results[3], 1);
    EXPECT_TRUE(run(pingServers({})).isEmpty());
}

TEST(PingServers, MeasuresTheHandshakeDelay) {
    if (access("/dev/net/tun", R_OK | W_OK) != 0) TESSARO_SKIP("no /dev/net/tun");
    TunPeer peer(40ms);
    const ServerList servers{
        server({QStringLiteral("%1:443").arg(TunPeer::kRefusing),
                QStringLiteral("%1:443").arg(TunPeer::kAnswering)}),
        server({QStringLiteral("%1:443").arg(TunPeer::kSilent)}),
    };
    QElapsedTimer timer;
    timer.start();
    const auto results = run(pingServers(servers));
    ASSERT_TRUE(results[0]);
    // The handshake delay in milliseconds, not the refused endpoint's wait, the timeout or
    // another unit; a loaded machine adds its own scheduling delay on top.
    EXPECT_GE(*results[0], 40);
    EXPECT_LT(*results[0], kProbeTimeoutMs / 2);
    EXPECT_FALSE(results[1]);
    EXPECT_GE(timer.elapsed(), kProbeTimeoutMs - 10); // the silent one was waited for, once
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST(PingServers, AHangingNameHoldsUpNoOtherProbe) {
    if (access("/dev/net/tun", R_OK | W_OK) != 0) TESSARO_SKIP("no /dev/net/tun");
    TunPeer peer(5ms);
    HeldResolver dns(60);
    ASSERT_TRUE(dns.ready());
    // Names first, as a subscription may list them; all three share one probe thread.
    const std::vector<ProbeTarget> targets{
        {"slow.invalid", 443}, {"dead.invalid", 443}, {TunPeer::kAnswering, 443}};
    std::vector<std::optional<int>> results;
    std::thread probing([&] { results = probeAll(targets, kProbeTimeoutMs, 0); });
    // The answering server is reached while both names still wait for the resolver.
    const auto until = std::chrono::steady_clock::now() + 15s; // a hang bound
    while (peer.synCount() < 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    const bool reached = peer.synCount() >= 1;
    // Both names are asked while the resolver still holds them (their threads may start later).
    while (dns.questions() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    const int asked = dns.questions();
    dns.release();
    probing.join();
    EXPECT_TRUE(reached);
    EXPECT_GE(asked, 2);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);
    EXPECT_TRUE(results[2]);
}

TEST(ResolveIPv4, FirstHostsSortedUniqueAndReal) {
    QStringList hosts{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("198.18.0.1"),
                      QStringLiteral("no-such-host.invalid")};
    for (int i = 1; i <= 70; ++i)
        hosts << QStringLiteral("10.0.0.%1").arg(i);
    const QStringList got = run(resolveIPv4(hosts));
    // 64 hosts: localhost and 127.0.0.1 give one address, the fake and the unknown none, then 60 more.
    ASSERT_EQ(got.size(), 61);
    EXPECT_EQ(got.first(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(got[1], QStringLiteral("10.0.0.10")); // text order: ".10" before ".9"
    EXPECT_EQ(got.last(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(got.contains(QStringLiteral("10.0.0.61")));
    EXPECT_FALSE(got.contains(QStringLiteral("198.18.0.1")));
}

// Interfaces are made with `ip` in this test's own namespace.
void sh(const std::string &command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void veth(const std::string &name, const std::string &address) {
    sh("ip link add " + name + " type veth peer name " + name + "p && ip link set " + name +
       "p up && ip addr add " + address + " dev " + name + " && ip link set " + name + " up");
}

TEST(PhysicalInterface, DefaultRouteElseShortestName) {
    EXPECT_EQ(physicalInterfaceIndex(), 0u); // loopback only
    veth("en10", "10.1.0.1/24");
    veth("en2", "10.2.0.1/24");
    veth("wg0", "10.3.0.1/24");
    EXPECT_EQ(physicalInterfaceIndex(), if_nametoindex("en2"));
    sh("ip route add default dev en10 metric 100 && ip route add default dev wg0 metric 10");
    EXPECT_EQ(physicalInterfaceIndex(), if_nametoindex("en10"));
    sh("ip route del default dev en10 && ip link del en10 && ip link del en2");
    EXPECT_EQ(physicalInterfaceIndex(), 0u); // tunnels never count
    sh("ip link del wg0");
}

// With a physical interface, probes leave through it: a listener on loopback is out of their reach
// then, while an unbound probe reaches it.
TEST(PhysicalInterface, ProbesAreBoundToIt) {
    Listener open;
    const QString here = QStringLiteral("127.0.0.1:%1").arg(open.port());
    ASSERT_TRUE(tcpPing(QStringLiteral("127.0.0.1"), open.port(), 300)); // loopback only: unbound
    veth("en0", "10.4.0.1/24");
    ASSERT_EQ(physicalInterfaceIndex(), if_nametoindex("en0"));
    EXPECT_FALSE(tcpPing(QStringLiteral("127.0.0.1"), open.port(), 300));
    EXPECT_FALSE(run(pingServers({server({here})})).front());
    EXPECT_TRUE(probeAll({{"127.0.0.1", open.port()}}, 300, 0).front());
    sh("ip link del en0");
}

} // namespace
