// The command protocol of the real service: framing, replies, error texts, locking, peer check.

#include "svc_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaro::svc::test {
namespace {

using namespace std::chrono_literals;

struct Exchange {
    const char *name;
    std::string request;
    bool closeSend;
    std::optional<std::string> reply; // nullopt: closed without a reply
};

TEST(Protocol, RepliesToEachRequestLine) {
    const std::string badRequest = "{\"error\":\"bad_request\",\"ok\":false}\n";
    const std::string unknownCmd = "{\"error\":\"unknown_cmd\",\"ok\":false}\n";
    const std::string ping = "{\"ok\":true,\"version\":\"0.17.0\"}\n";
    const Exchange cases[] = {
        {"not json", "hello\n", false, badRequest},
        {"empty line", "\n", false, badRequest},
        {"nothing then close", "", true, badRequest},
        {"truncated json", "{\"cmd\":\"ping\"\n", false, badRequest},
        {"object without cmd", "{}\n", false, unknownCmd},
        {"array", "[]\n", false, unknownCmd},
        {"number", "5\n", false, unknownCmd},
        {"cmd not text", "{\"cmd\":5}\n", false, unknownCmd},
        {"cmd case matters", "{\"cmd\":\"PING\"}\n", false, unknownCmd},
        {"unknown cmd", "{\"cmd\":\"restart\"}\n", false, unknownCmd},
        {"ping", "{\"cmd\":\"ping\"}\n", false, ping},
        {"ping with white space", "  {\"cmd\" : \"ping\"}  \r\n", false, ping},
        {"ping without newline, then close", "{\"cmd\":\"ping\"}", true, ping},
        {"only the first line counts", "{\"cmd\":\"ping\"}\n{\"cmd\":\"stop\"}\n", false, ping},
        {"deeply nested", std::string(100000, '[') + "\n", false, badRequest},
        {"status", "{\"cmd\":\"status\"}\n", false,
         "{\"guard\":\"off\",\"ok\":true,\"respawns\":0,\"running\":false}\n"},
        {"take_exit", "{\"cmd\":\"take_exit\"}\n", false, "{\"exit\":null,\"ok\":true}\n"},
        {"stop", "{\"cmd\":\"stop\"}\n", false, "{\"ok\":true}\n"},
        {"invalid UTF-8", "{\"cmd\":\"ping\",\"x\":\"\xff\"}\n", false, std::nullopt},
        {"surrogate in UTF-8", "\"\xed\xa0\x80\"\n", false, std::nullopt},
        {"overlong UTF-8", "\"\xc0\xaf\"\n", false, std::nullopt},
        {"non-ASCII text", "\"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\"\n", false, unknownCmd},
    };
    ServiceRun run;
    for (const Exchange &c : cases)
        EXPECT_EQ(exchange(c.request, c.closeSend), c.reply) << c.name;
}

TEST(Protocol, StopsReadingAt1MiB) {
    ServiceRun run;
    // 1 MiB of white space with no line end counts as the whole line; so does the start of a longer
    // one, whatever follows.
    const std::string badRequest = "{\"error\":\"bad_request\",\"ok\":false}\n";
    EXPECT_EQ(exchange(std::string(1024 * 1024, ' ')), badRequest);
    EXPECT_EQ(exchange(std::string(1024 * 1024, ' ') + "{\"cmd\":\"ping\"}\n"), badRequest);
    EXPECT_EQ(exchange(std::string(1024 * 1024 - 15, ' ') + "{\"cmd\":\"ping\"}\n"),
              "{\"ok\":true,\"version\":\"0.17.0\"}\n");
}

TEST(Protocol, StartErrorsAndStatusAfterThem) {
    struct Case {
        const char *name;
        Json request;
        std::string error;
    };
    const Case cases[] = {
        {"xray not JSON", {{"cmd", "start"}, {"xray", "{"}, {"singbox", singboxDocument()}}, "bad_config"},
        {"xray not an object",
         {{"cmd", "start"}, {"xray", "[1]"}, {"singbox", singboxDocument()}},
         "bad_config"},
        {"xray not text",
         {{"cmd", "start"}, {"xray", Json::object()}, {"singbox", singboxDocument()}},
         "bad_config"},
        {"singbox missing", {{"cmd", "start"}, {"xray", xrayDocument()}}, "bad_config"},
    };
    ServiceRun run;
    for (const Case &c : cases) {
        EXPECT_EQ(call(c.request), (Json{{"error", c.error}, {"ok", false}})) << c.name;
        EXPECT_EQ(call({{"cmd", "status"}}),
                  (Json{{"guard", "off"}, {"ok", true}, {"respawns", 0}, {"running", false}}))
            << c.name;
        EXPECT_TRUE(run.cores().empty()) << c.name;
    }
    // Both documents are checked before anything is written.
    EXPECT_FALSE(std::filesystem::exists(run.folder() + "/data"));

    // A document the service will not run: refused by name, nothing written or launched.
    Json xray = Json::parse(xrayDocument());
    xray["reverse"] = {{"portals", Json::array({{{"tag", "p"}, {"domain", "x.test"}}})}};
    Json singbox = Json::parse(singboxDocument());
    singbox["inbounds"].push_back({{"type", "mixed"}, {"listen", "0.0.0.0"}, {"listen_port", 1080}});
    EXPECT_EQ(call({{"cmd", "start"}, {"xray", xray.dump()}, {"singbox", singboxDocument()}}),
              (Json{{"detail", "xray: reverse"}, {"error", "bad_config"}, {"ok", false}}));
    EXPECT_EQ(call({{"cmd", "start"}, {"xray", xrayDocument()}, {"singbox", singbox.dump()}}),
              (Json{{"detail", "sing-box: inbounds[1].listen"}, {"error", "bad_config"}, {"ok", false}}));
    EXPECT_FALSE(std::filesystem::exists(run.folder() + "/data"));
    EXPECT_TRUE(run.launches().empty());
}

TEST(Protocol, PingAnswersDuringStartWhileStatusWaits) {
    ServiceOptions options;
    options.env["TESSARO_VERIFY_WINDOW_MS"] = "3000"; // the probe never answers: start lasts the window
    ServiceRun run(options);

    auto start = std::async(std::launch::async, [] { return call(startRequest()); });
    ASSERT_TRUE(waitUntil([&] { return run.launches().size() == 2; }))
        << "the start did not launch the cores";
    const auto pingAt = std::chrono::steady_clock::now();
    EXPECT_EQ(call({{"cmd", "ping"}})["ok"], true);
    EXPECT_LT(std::chrono::steady_clock::now() - pingAt, 1s);
    EXPECT_EQ(start.wait_for(0s), std::future_status::timeout) << "start ended before the window";

    const auto statusAt = std::chrono::steady_clock::now();
    const Json status = call({{"cmd", "status"}});
    EXPECT_GT(std::chrono::steady_clock::now() - statusAt, 1s) << "status did not wait for the start";
    // The start's reply leaves right after its lock is released, so it may trail the status reply a little.
    EXPECT_EQ(start.wait_for(2s), std::future_status::ready) << "status was answered during start";
    EXPECT_EQ(start.get(), (Json{{"ok", true}}));
    EXPECT_EQ(status, (Json{{"guard", "tunnel"}, {"ok", true}, {"respawns", 0}, {"running", true}}));
    EXPECT_EQ(call({{"cmd", "stop"}}), (Json{{"ok", true}}));
    EXPECT_EQ(call({{"cmd", "status"}})["running"], false);
}

// Runs `body` in a child process as `uid` (group nobody, no supplementary groups); its exit code.
int runAs(uid_t uid, const std::function<int()> &body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(uid) != 0) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// Sends "ping" from a socket created by `uid`; the reply, or "" when none.
std::string pingAs(uid_t uid) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    runAs(uid, [&] {
        const std::string reply = exchange("{\"cmd\":\"ping\"}\n").value_or("");
        (void)!::write(out[1], reply.data(), reply.size());
        return 0;
    });
    ::close(out[1]);
    std::string reply;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        reply.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    return reply;
}

// The socket's mode keeps other users out; widening it shows the service's own check.
void widenSocket() {
    ASSERT_EQ(::chmod(serviceSocket().c_str(), 0666), 0);
}

const std::string forbiddenReply = "{\"error\":\"forbidden\",\"ok\":false}\n";

TEST(Protocol, SocketBelongsToTheOwnerAlone) {
    struct Case {
        std::optional<std::string> owner;
        uid_t socketOwner;
    };
    for (const Case &c : {Case{std::nullopt, 0}, Case{"65534", 65534}}) {
        ServiceOptions options;
        if (c.owner) options.env["TESSARO_OWNER_UID"] = *c.owner;
        ServiceRun run(options);
        struct stat st {};
        ASSERT_EQ(::stat(serviceSocket().c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_uid, c.socketOwner);
        ASSERT_EQ(::stat((run.folder() + "/run").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        EXPECT_EQ(st.st_uid, 0u);
        // Through the file's mode alone, other users cannot even connect.
        EXPECT_EQ(pingAs(65533), "");
    }
}

TEST(Protocol, ServesOnlyRootAndTheOwner) {
    const std::string ok = "{\"ok\":true,\"version\":\"0.17.0\"}\n";
    struct Case {
        std::optional<std::string> owner;
        uid_t client;
        std::string reply;
    };
    const Case cases[] = {
        {std::nullopt, 0, ok},
        {std::nullopt, 65534, forbiddenReply},
        {"65534", 65534, ok},
        {"65534", 65533, forbiddenReply},
        {"65534", 0, ok},
        {"nobody", 65534, forbiddenReply},
        // The cores' account is never served, even named as the owner.
        {"1", 1, forbiddenReply},
    };
    for (const Case &c : cases) {
        ServiceOptions options;
        if (c.owner) options.env["TESSARO_OWNER_UID"] = *c.owner;
        ServiceRun run(options);
        widenSocket();
        EXPECT_EQ(pingAs(c.client), c.reply)
            << "owner " << c.owner.value_or("none") << ", client " << c.client;
    }
}

TEST(Protocol, OtherUsersAreRefusedBeforeTheySendAnything) {
    ServiceRun run;
    widenSocket();
    const int baseThreads = 4; // main, listener, exit monitor, watchdog
    ASSERT_TRUE(waitUntil([&] { return run.threads() == baseThreads; }, 5s));
    // The refusal arrives, and the connection ends, while the client has sent nothing and keeps
    // its side open: nothing of a refused peer is read or waited for.
    const int code = runAs(otherUid, [] {
        const int fd = connectService();
        if (fd < 0) return 1;
        pollfd p{fd, POLLIN, 0};
        std::string got;
        char buffer[256];
        while (::poll(&p, 1, 5000) == 1) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return got == forbiddenReply ? 0 : 2;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return 3; // still open after 5 s
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.threads(), baseThreads);
}

TEST(Protocol, ForbiddenPeerRunsNoCommandHoweverItCloses) {
    ServiceRun run;
    widenSocket();
    // A request sent whole and closed at once, many times and under load from busy loops: the
    // kernel's record of the peer is taken at connect, so none is ever served.
    std::atomic<bool> busy{true};
    std::vector<std::thread> loops;
    for (int i = 0; i < 2; ++i)
        loops.emplace_back([&] {
            while (busy) {
            }
        });
    const std::string request = startRequest().dump() + "\n";
    const int code = runAs(otherUid, [&] {
        for (int i = 0; i < 300; ++i) {
            const int fd = connectService();
            if (fd < 0) return 1;
            (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
        return exchange(request) == forbiddenReply ? 0 : 2;
    });
    busy = false;
    for (auto &t : loops)
        t.join();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(run.launches().empty());
    EXPECT_FALSE(std::filesystem::exists(run.folder() + "/data"));
    EXPECT_EQ(call({{"cmd", "status"}}),
              (Json{{"guard", "off"}, {"ok", true}, {"respawns", 0}, {"running", false}}));
}

} // namespace
} // namespace tessaro::svc::test
