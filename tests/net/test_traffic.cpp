// Traffic counters from a fake sing-box control interface on its fixed port (in the test's own
// namespace).

#include "net_test_env.h"

#include "fixtures/fake_backend.h"
#include "net/traffic.h"

#include "core/core_ports.h"

#include <QElapsedTimer>

using namespace tessaro;
using namespace tessaro::testing;

namespace {

TEST(TrafficTotals, ReadsBothCountersOrNothing) {
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(run(trafficTotals()));  // sing-box not running
    EXPECT_LT(timer.elapsed(), 3000);

    FakeBackend singbox(kCoreLoopback, kSingboxControlPort);
    const std::pair<const char *, std::optional<TrafficTotals>> cases[] = {
        {"{}", TrafficTotals{0, 0}},
        {R"({"downloadTotal": 1048576, "uploadTotal": 2.5, "connections": []})", TrafficTotals{1048576, 2.5}},
        {R"({"downloadTotal": "5", "uploadTotal": null})", TrafficTotals{0, 0}},
        {"[1, 2]", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto &[body, expected] : cases) {
        Answer a;
        a.status = 503;  // the status is not looked at
        a.body = body;
        singbox.on("GET", "/connections", a);
        EXPECT_EQ(run(trafficTotals()), expected) << body;
    }
}

} // namespace
