// Keeping the tunnel alive: crash restarts with the exit report, and the watchdog's back-off.

#include "svc_harness.h"

#include <gtest/gtest.h>

namespace tessaro::svc::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Points the service's probe at the loopback HttpServer; the result is the value tests put in
// TESSARO_PROBE_ENDPOINTS.
std::string probeEnv(const HttpServer &internet) {
    return "127.0.0.1:" + std::to_string(internet.port()) + "=probe.test";
}

// Reads the respawn counter from a status reply; if no reply came, call returns null and get<int>
// throws, which fails the test.
int respawns() {
    return call({{"cmd", "status"}})["respawns"].get<int>();
}

// Each stub core crashes 700 ms after every launch, so restarts come faster than the service
// tolerates and it stops after the fourth crash. The launch count follows from that: 2 cores at
// start plus 2 for each of the 3 respawns gives 8. The expected exit code is null for the core
// killed by signal 9 and 3 for the core that exits with code 3.
TEST(Recovery, FourthCrashWithinTheWindowLeavesTheExitReport) {
    struct Case {
        const char *core;
        std::map<std::string, std::string> env;
        Json code;
    };
    const Case cases[] = {
        {"sing-box",
         {{"STUB_SINGBOX_EXIT_AFTER_MS", "700"},
          {"STUB_SINGBOX_SIGNAL", "9"},
          {"STUB_SINGBOX_EXIT_LINES", "boom"}},
         nullptr},
        {"xray",
         {{"STUB_XRAY_EXIT_AFTER_MS", "700"}, {"STUB_XRAY_EXIT_CODE", "3"}, {"STUB_XRAY_EXIT_LINES", "boom"}},
         3},
    };
    for (const Case &c : cases) {
        HttpServer internet;
        ServiceOptions options;
        options.env = c.env;
        options.env["TESSARO_PROBE_ENDPOINTS"] = probeEnv(internet);
        ServiceRun run(options);
        ASSERT_EQ(call(startRequest()), (Json{{"ok", true}})) << c.core;

        // running turns false only once the service has given up; waitUntil polls for up to 30 s
        // by default.
        ASSERT_TRUE(waitUntil([] { return call({{"cmd", "status"}})["running"] == false; })) << c.core;
        EXPECT_EQ(respawns(), 3) << c.core;
        EXPECT_EQ(run.launches().size(), 8u) << c.core;
        const Json taken = call({{"cmd", "take_exit"}});
        ASSERT_TRUE(taken["exit"].is_object()) << taken;
        // The report holds exactly three keys: core, code and log.
        EXPECT_EQ(taken["exit"].size(), 3u);
        EXPECT_EQ(taken["exit"]["core"], c.core);
        EXPECT_EQ(taken["exit"]["code"], c.code);
        // The log ends with the crashing core's last printed line, which the stub was told to
        // print as boom.
        EXPECT_TRUE(taken["exit"]["log"].get<std::string>().ends_with("\nboom")) << taken;
        // take_exit hands the report out once; a second call finds none.
        EXPECT_EQ(call({{"cmd", "take_exit"}}), (Json{{"exit", nullptr}, {"ok", true}}));
        EXPECT_TRUE(run.cores().empty());
        EXPECT_TRUE(run.zombieChildren().empty());
    }
}

TEST(Recovery, CrashesSpreadBeyondTheWindowKeepBeingRestarted) {
    HttpServer internet;
    ServiceOptions options;
    options.env = {{"STUB_SINGBOX_EXIT_AFTER_MS", "700"},
                   {"TESSARO_RESTART_WINDOW_MS", "1500"},
                   {"TESSARO_PROBE_ENDPOINTS", probeEnv(internet)}};
    ServiceRun run(options);
    ASSERT_EQ(call(startRequest()), (Json{{"ok", true}}));
    // About one crash a second: never 3 restarts within 1.5 s, so the service never gives up.
    EXPECT_TRUE(waitUntil([] { return respawns() >= 5; }));
    // The window is 1500 ms, so after five restarts the service is still running and has left no
    // exit report.
    EXPECT_EQ(call({{"cmd", "status"}})["running"], true);
    EXPECT_EQ(call({{"cmd", "take_exit"}})["exit"], nullptr);
}

// Xray exits 300 ms after each launch, so one start ends with the service giving up after 3
// respawns.
TEST(Recovery, ExitReportIsClearedByStartAndKeptByStop) {
    HttpServer internet;
    ServiceOptions options;
    options.env = {{"STUB_XRAY_EXIT_AFTER_MS", "300"}, {"TESSARO_PROBE_ENDPOINTS", probeEnv(internet)}};
    ServiceRun run(options);
    ASSERT_EQ(call(startRequest()), (Json{{"ok", true}}));
    ASSERT_TRUE(waitUntil([] { return call({{"cmd", "status"}})["running"] == false; }));
    // stop on a service that has already given up still answers ok and leaves the report for
    // take_exit.
    EXPECT_EQ(call({{"cmd", "stop"}}), (Json{{"ok", true}}));
    EXPECT_TRUE(call({{"cmd", "take_exit"}})["exit"].is_object());
    ASSERT_TRUE(waitUntil([] { return call({{"cmd", "status"}})["running"] == false; }));

    // A new report is dropped by the next start; the restart count goes on.
    ASSERT_EQ(call(startRequest()), (Json{{"ok", true}}));
    // start does not reset the counter: a second round of 3 respawns brings it from 3 to 6.
    ASSERT_TRUE(waitUntil([] { return respawns() == 6 && call({{"cmd", "status"}})["running"] == false; }));
    ASSERT_EQ(call(startRequest()), (Json{{"ok", true}}));
    EXPECT_EQ(call({{"cmd", "stop"}}), (Json{{"ok", true}}));
    // The last start dropped the report left by the second give-up, and stop wrote none.
    EXPECT_EQ(call({{"cmd", "take_exit"}})["exit"], nullptr);
    // No respawn happens between that start and the stop, so the count still reads 6.
    EXPECT_EQ(respawns(), 6);
}

// Watchdog timings: probes every 100 ms, 50 ms after a failure, back-off 400 ms capped at 1600.
ServiceOptions fastWatchdog(const HttpServer &internet) {
    ServiceOptions options;
    options.env = {{"TESSARO_WATCHDOG_MS", "100,50,400,1600"},
                   {"TESSARO_PROBE_ENDPOINTS", probeEnv(internet)}};
    return options;
}

// The times at which the next `count` restarts were seen.
std::vector<Clock::time_point> restartTimes(int count) {
    // Each poll compares the counter with the last value seen and stamps every new restart with
    // the current time, so restarts falling between two polls share a timestamp. On the 60 s
    // timeout it returns fewer than count entries, which the callers' size assertions catch.
    std::vector<Clock::time_point> times;
    int seen = respawns();
    EXPECT_TRUE(waitUntil(
        [&] {
            const int now = respawns();
            for (; seen < now; ++seen)
                times.push_back(Clock::now());
            return static_cast<int>(times.size()) >= count;
        },
        60s));
    return times;
}

// The probe never answers, so the tunnel is never verified; for 2 s the watchdog restarts nothing
// and both cores stay alive.
TEST(Recovery, WatchdogLeavesATunnelNeverSeenWorking) {
    HttpServer internet;
    internet.setAnswering(false);
    ServiceRun run(fastWatchdog(internet));
    ASSERT_EQ(call(startRequest()), (Json{{"ok", true}}));
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(respawns(), 0);
    EXPECT_EQ(run.cores().size(), 2u);
}

TEST(Recovery, WatchdogRestartsOnlyAfterThreeFailedProbesInARow) {
    HttpServer internet;
    ServiceOptions options = fastWatchdog(internet);
    options.env["TESSARO_WATCHDOG_MS"] = "100,300,400,1600"; // 300 ms between the failed probes
    ServiceRun run(options);
    ASSERT_EQ(call(startRequest()), (Json{{"ok", true}})); // verified: the probe answered
    internet.setAnswering(false);

    // With failed probes 300 ms apart, the moment after the second refusal leaves time to see that
    // nothing was restarted yet; the restart must then follow at least a third refusal.
    ASSERT_TRUE(waitUntil([&] { return internet.refused() >= 2; }));
    EXPECT_EQ(respawns(), 0) << "restarted before the third failed probe";
    ASSERT_TRUE(waitUntil([] { return respawns() >= 1; }));
    EXPECT_GE(internet.refused(), 3);
}

// Once the probe stops answering, six restarts give five gaps. Each gap must be at least the
// back-off in the table below and less than that plus 1.5 s, which covers the failed probes and
// the polling.
TEST(Recovery, WatchdogRestartsADeadTunnelWithGrowingBackoff) {
    HttpServer internet;
    ServiceRun run(fastWatchdog(internet));
    ASSERT_EQ(call(startRequest()), (Json{{"ok", true}})); // verified: the probe answered
    internet.setAnswering(false);

    const auto times = restartTimes(6);
    ASSERT_EQ(times.size(), 6u);
    // The table doubles from 400 ms, and its last two entries are equal.
    const std::chrono::milliseconds backoff[] = {400ms, 800ms, 1600ms, 3200ms, 3200ms};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto gap = times[i + 1] - times[i];
        EXPECT_GE(gap, backoff[i]) << "gap " << i;
        EXPECT_LT(gap, backoff[i] + 1500ms) << "gap " << i;
    }
    // Restarts replace the cores rather than adding more, so there are still two.
    EXPECT_EQ(run.cores().size(), 2u);

    // A probe that answers again resets the back-off.
    const int hits = internet.hits();
    // Hits are counted before answering resumes, so the wait ends only on a probe answered after
    // that point.
    internet.setAnswering(true);
    ASSERT_TRUE(waitUntil([&] { return internet.hits() > hits; }, 10s));
    // A short pause lets the service register the answered probe before failures start again.
    std::this_thread::sleep_for(200ms);
    internet.setAnswering(false);
    const auto after = restartTimes(2);
    ASSERT_EQ(after.size(), 2u);
    // The gap falls back to the first back-off of 400 ms instead of going on from 3200 ms.
    EXPECT_GE(after[1] - after[0], 400ms);
    EXPECT_LT(after[1] - after[0], 1500ms);
}

} // namespace
} // namespace tessaro::svc::test
