// Launching, checking and stopping the stand-in cores through the real service.

#include "svc_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaro::svc::test {
namespace {

using namespace std::chrono_literals;

// True when a TCP connection to the loopback port is accepted; the test connection is closed at
// once.
bool listening(std::uint16_t port) {
    const int fd = connectLoopback(port);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Starts with hand-made documents and checks what the service writes from them, the owners and
// modes of the files, the identity and capabilities of each core, and the launch records.
TEST(Supervision, StartLaunchesBothCoresWithTheirDocuments) {
    HttpServer internet;
    ServiceOptions options;
    options.env["TESSARO_PROBE_ENDPOINTS"] = "127.0.0.1:" + std::to_string(internet.port()) + "=probe.test";
    ServiceRun run(options);
    const std::string &dir = run.folder();

    const Json xray = {
        {"api", {{"tag", "api"}}}, {"inbounds", Json::array()}, {"log", {{"loglevel", "debug"}}}};
    const Json singbox = {{"experimental", {{"cache_file", {{"enabled", true}}}}},
                          {"inbounds", Json::array()}};
    EXPECT_EQ(call({{"cmd", "start"}, {"xray", xray.dump()}, {"singbox", singbox.dump()}}),
              (Json{{"ok", true}}));
    // Status is compared whole, so any added or renamed key fails here.
    EXPECT_EQ(call({{"cmd", "status"}}),
              (Json{{"guard", "tunnel"}, {"ok", true}, {"respawns", 0}, {"running", true}}));
    EXPECT_EQ(run.cores().size(), 2u);
    EXPECT_GE(internet.hits(), 1);
    // The first request the probe sent is a HEAD of the root path.
    EXPECT_EQ(internet.requestLines().at(0), "HEAD / HTTP/1.1");

    // In the written xray document the log level is replaced with warning, the api section is
    // removed and the first routing rule sends traffic to tessaro-guard, while the inbounds pass
    // through unchanged.
    const Json written = Json::parse(readText(dir + "/data/xray.json"));
    EXPECT_EQ(written["inbounds"], Json::array());
    EXPECT_EQ(written["log"], (Json{{"loglevel", "warning"}}));
    EXPECT_FALSE(written.contains("api"));
    EXPECT_EQ(written["routing"]["rules"][0]["outboundTag"], "tessaro-guard");
    Json singboxWritten = Json::parse(readText(dir + "/data/sing-box.json"));
    // The control secret is the service's own, never handed out.
    const Json secret = singboxWritten["experimental"]["clash_api"]["secret"];
    ASSERT_TRUE(secret.is_string());
    // find_first_not_of returns npos only when every character is a lowercase hex digit; with the
    // size check, the secret is exactly 48 such characters.
    EXPECT_EQ(secret.get<std::string>().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(secret.get<std::string>().size(), 48u);
    // With the secret removed, the rest must match exactly: the cache_file setting is dropped, and
    // the controller and log settings are the service's own.
    singboxWritten["experimental"]["clash_api"].erase("secret");
    EXPECT_EQ(singboxWritten.dump(),
              R"({"experimental":{"clash_api":{"external_controller":"127.0.0.1:9090"}},"inbounds":[],)"
              R"("log":{"level":"warn","timestamp":true}})");
    // Root writes the documents; the cores' group may only read them.
    const gid_t coreGroup = ::getpwnam(coreUser)->pw_gid;
    // Folders must be 0750 and documents 0640, all owned by uid 0 and the core account's primary
    // group; the mode is masked to drop the file type bits. getpwnam is assumed to find coreUser.
    for (const auto &[path, mode] :
         {std::pair{dir + "/data", 0750u}, std::pair{dir + "/data/sing-box", 0750u},
          std::pair{dir + "/data/xray.json", 0640u}, std::pair{dir + "/data/sing-box.json", 0640u}}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_mode & 07777, mode) << path;
        EXPECT_EQ(st.st_uid, 0u) << path;
        EXPECT_EQ(st.st_gid, coreGroup) << path;
    }

    // The cores run as their own account, never root, with only their ambient capabilities:
    // sing-box NET_ADMIN (this document matches nothing by program); Xray none.
    const uid_t coreUid = ::getpwnam(coreUser)->pw_uid;
    // Core processes are found by their program path, so both cores must be alive at this point.
    for (pid_t core : run.cores()) {
        const std::string status = readText("/proc/" + std::to_string(core) + "/status");
        // The first cmdline field is the program path, so its prefix tells the sing-box core apart
        // from xray.
        const bool singbox =
            readText("/proc/" + std::to_string(core) + "/cmdline").starts_with(dir + "/sing-box");
        const std::string ids = std::to_string(coreUid);
        // The Uid line lists the real, effective, saved and filesystem ids; all four must be the
        // core account.
        EXPECT_NE(status.find("\nUid:\t" + ids + "\t" + ids + "\t" + ids + "\t" + ids + "\n"),
                  std::string::npos)
            << status;
        const std::size_t groups = status.find("\nGroups:");
        ASSERT_NE(groups, std::string::npos);
        // Takes the text after the 8 characters of "\nGroups:" up to the end of that line; only
        // spaces or tabs there mean no supplementary groups.
        const std::string groupList = status.substr(groups + 8, status.find('\n', groups + 1) - groups - 8);
        EXPECT_EQ(groupList.find_first_not_of(" \t"), std::string::npos)
            << "supplementary groups: " << groupList;
        // Each capability line is a 16-digit hex mask; xray must show all zeros, and sing-box only
        // the bit named in the comment above.
        const std::string caps = singbox ? "0000000000001000" : "0000000000000000";
        for (const char *set : {"CapEff", "CapPrm", "CapAmb"})
            EXPECT_NE(status.find(std::string("\n") + set + ":\t" + caps + "\n"), std::string::npos)
                << status;
    }

    // Each launch record is the command line and two more fields joined by " | "; xray's last
    // field matches the test's own working directory, and sing-box's matches its -D folder.
    const std::vector<std::string> expected = {
        dir + "/xray run -c " + dir + "/data/xray.json | " + dir + "/resources | " +
            std::filesystem::current_path().string(),
        dir + "/sing-box run -c " + dir + "/data/sing-box.json -D " + dir + "/data/sing-box | - | " + dir +
            "/data/sing-box",
    };
    // Both are launched before either port is awaited, so their records may land in either order.
    EXPECT_THAT(run.launches(), ::testing::UnorderedElementsAreArray(expected));
}

// Each case starts a fresh service whose stubs fail at a different stage. Start must fail with a
// fixed error, the service must not be running, and no core or unreaped child may remain.
TEST(Supervision, StartFailuresNameTheStageAndLeaveNothingRunning) {
    // An error line with a leading time stamp, colour escapes and a 200-character tail, used to
    // check how the service trims what it reports.
    const std::string errorLine =
        "+0000 2026-03-27 12:00:01 \x1b[31mERROR\x1b[0m[0001] dns: " + std::string(200, 'e');
    struct Case {
        const char *name;
        std::map<std::string, std::string> env;
        bool withSingbox;
        std::string error;
    };
    // In the error-line case the time stamp and the colour escapes are gone and the excerpt is cut
    // to 160 characters: the 17 of "ERROR[0001] dns: " plus 143 e's.
    const Case cases[] = {
        {"tunnel interface too slow", {{"STUB_SINGBOX_FAIL", "tun_slow"}}, true, "tun_slow"},
        {"sing-box ends silently",
         {{"STUB_SINGBOX_QUIET", "1"}, {"STUB_SINGBOX_NO_PORT", "1"}, {"STUB_SINGBOX_EXIT_AFTER_MS", "500"}},
         true,
         "sing-box не запустился"},
        {"sing-box ends with an error line",
         {{"STUB_SINGBOX_NO_PORT", "1"},
          {"STUB_SINGBOX_EXIT_AFTER_MS", "500"},
          {"STUB_SINGBOX_EXIT_LINES", errorLine}},
         true,
         "sing-box не запустился: ERROR[0001] dns: " + std::string(160 - 17, 'e')},
        {"sing-box cannot be launched", {}, false, "sing-box: No such file or directory (os error 2)"},
        {"xray never opens its port", {{"STUB_XRAY_NO_PORT", "1"}}, true, "xray_not_started"},
        {"a core ends during verification",
         {{"TESSARO_VERIFY_WINDOW_MS", "5000"},
          {"STUB_XRAY_EXIT_AFTER_MS", "600"},
          {"STUB_SINGBOX_QUIET", "1"},
          {"STUB_SINGBOX_LINES", "\x1b[33mWARN\x1b[0m[0000] slow"}},
         true,
         "sing-box остановился: WARN[0000] slow"},
        {"a core ends during verification, nothing printed",
         {{"TESSARO_VERIFY_WINDOW_MS", "5000"},
          {"STUB_SINGBOX_QUIET", "1"},
          {"STUB_SINGBOX_EXIT_AFTER_MS", "600"}},
         true,
         "sing-box остановился: "},
    };
    for (const Case &c : cases) {
        ServiceOptions options;
        options.env = c.env;
        // An empty singbox path means no sing-box program is copied into the folder, so launching
        // it fails with the system's not-found text.
        if (!c.withSingbox) options.singbox.clear();
        ServiceRun run(options);
        EXPECT_EQ(call(startRequest()), (Json{{"error", c.error}, {"ok", false}})) << c.name;
        EXPECT_EQ(call({{"cmd", "status"}})["running"], false) << c.name;
        EXPECT_TRUE(run.cores().empty()) << c.name;
        EXPECT_TRUE(run.zombieChildren().empty()) << c.name;
    }
}

// Each block has its own ServiceRun, destroyed before the next is built, because call goes to the
// socket of the most recent run.
TEST(Supervision, LaunchAndFolderFailuresCarryTheSystemText) {
    {
        ServiceOptions options;
        options.xray.clear();
        ServiceRun run(options);
        EXPECT_EQ(call(startRequest()),
                  (Json{{"error", "xray: No such file or directory (os error 2)"}, {"ok", false}}));
    }
    {
        ServiceRun run;
        // A regular file where the data folder belongs makes creating that folder fail with the
        // system's not-a-directory text.
        std::ofstream(run.folder() + "/data") << "not a folder";
        EXPECT_EQ(call(startRequest()), (Json{{"error", "Not a directory (os error 20)"}, {"ok", false}}));
        EXPECT_EQ(call({{"cmd", "status"}})["running"], false);
    }
}

// stop before any start answers ok without flushing DNS. After each start, stop kills and reaps
// both cores and flushes exactly once more. Three rounds show that nothing piles up across
// restarts.
TEST(Supervision, StopKillsReapsAndFlushesOnlyWhenCoresRan) {
    ServiceRun run;
    // Baseline taken before any core ran; it is compared at the end to catch pipes left open.
    const int descriptors = run.openDescriptors();
    EXPECT_EQ(call({{"cmd", "stop"}}), (Json{{"ok", true}}));
    EXPECT_EQ(run.flushes(), 0);

    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(call(startRequest()), (Json{{"ok", true}}));
        const int flushesAfterStart = run.flushes();
        EXPECT_GE(flushesAfterStart, 1);
        EXPECT_EQ(run.cores().size(), 2u);
        EXPECT_EQ(call({{"cmd", "stop"}}), (Json{{"ok", true}}));
        EXPECT_TRUE(run.cores().empty());
        EXPECT_TRUE(run.zombieChildren().empty());
        EXPECT_EQ(run.flushes(), flushesAfterStart + 1);
        EXPECT_EQ(call({{"cmd", "status"}})["running"], false);
    }
    // Reader threads close their pipes once the killed cores' output ends.
    EXPECT_TRUE(waitUntil([&] { return run.openDescriptors() == descriptors; }, 5s))
        << run.openDescriptors() << " descriptors, " << descriptors << " before";
}

// Stubs launched by the test itself, not by the service, hold the ports; start must SIGKILL them
// before launching its own cores.
TEST(Supervision, StartKillsCoresLeftByAnEarlierInstance) {
    ServiceRun run;
    const std::string &dir = run.folder();
    std::filesystem::create_directories(dir + "/data/sing-box");
    // The ports the leftovers are awaited on come from these documents: 10808 and 10809 from
    // xrayDocument, 9090 from the controller address.
    std::ofstream(dir + "/data/xray.json") << xrayDocument();
    std::ofstream(dir + "/data/sing-box.json")
        << R"({"experimental":{"clash_api":{"external_controller":"127.0.0.1:9090"}}})";
    // Leftovers hold both ports, as after a crash of the service.
    std::vector<pid_t> strays;
    for (const std::vector<std::string> &argv :
         {std::vector<std::string>{dir + "/xray", "run", "-c", dir + "/data/xray.json"},
          std::vector<std::string>{dir + "/sing-box", "run", "-c", dir + "/data/sing-box.json", "-D",
                                   dir + "/data/sing-box"}}) {
        // In the child, argv points into the loop's own strings; _exit(127) ends the child if
        // execv fails, without running the test process's exit handlers.
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char *> args;
            for (const std::string &a : argv)
                args.push_back(const_cast<char *>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        strays.push_back(pid);
    }
    // Both have bound their ports.
    ASSERT_TRUE(waitUntil([] { return listening(10808) && listening(10809) && listening(9090); }, 5s));

    EXPECT_EQ(call(startRequest()), (Json{{"ok", true}}));
    // These strays are the test's own children, so only the test can reap them; each must have
    // died from SIGKILL.
    for (pid_t pid : strays) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // The two cores found now are the service's new ones; the strays were reaped above, and cores
    // skips zombies in any case.
    EXPECT_EQ(run.cores().size(), 2u);
}

} // namespace
} // namespace tessaro::svc::test
