// The service client against a stand-in service on loopback (private network namespace).

#include "fake_service.h"

#include "helper/helper.h"
#include "qt_print.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaro {
namespace {

using test::FakeService;

// One reply shape: what the fake service does, and the error code Helper::call must return, empty
// for success.
struct ReplyCase {
    const char *name;
    FakeService::Behaviour serve;
    QString code; // empty: success
};

// A reply succeeds only as a newline-ended JSON object whose ok is the boolean true. A text error
// becomes the code verbatim, even non-ASCII. ok false without a text error gives service_error,
// non-object JSON or non-JSON gives service_bad_reply, and a missing newline, a hang-up or silence
// gives service_timeout.
TEST(ServiceCall, EveryReplyShape) {
    const ReplyCase cases[] = {
        {"ok reply",
         FakeService::reply(R"({"ok":true,"version":"0.15.0"})"
                            "\n"),
         {}},
        {"ok reply in pieces",
         FakeService::replyInPieces(R"({"ok":true,"version":"0.15.0"})"
                                    "\n"),
         {}},
        {"service error text",
         FakeService::reply(R"({"error":"bad_config","ok":false})"
                            "\n"),
         "bad_config"},
        {"service error in Russian",
         FakeService::reply(R"({"error":"sing-box не запустился: tun","ok":false})"
                            "\n"),
         QStringLiteral("sing-box не запустился: tun")},
        {"not ok, no error",
         FakeService::reply(R"({"ok":false})"
                            "\n"),
         "service_error"},
        {"ok not the boolean true",
         FakeService::reply(R"({"ok":1})"
                            "\n"),
         "service_error"},
        {"error not a text",
         FakeService::reply(R"({"error":5,"ok":false})"
                            "\n"),
         "service_error"},
        {"JSON but not an object", FakeService::reply("true\n"), "service_bad_reply"},
        {"an array", FakeService::reply("[1]\n"), "service_bad_reply"},
        {"not JSON", FakeService::reply("hello\n"), "service_bad_reply"},
        {"reply without its newline", FakeService::reply(R"({"ok":true})"), "service_timeout"},
        {"hangs up without a reply", FakeService::hangUp(), "service_timeout"},
        {"says nothing", FakeService::silent(), "service_timeout"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeService service(c.serve);
        const auto started = std::chrono::steady_clock::now();
        const auto reply = Helper::call({{"cmd", "ping"}}, 1);
        // Only a guard against a hang: the silent and newline-less cases are expected to end at
        // the client's own limit, well inside 10 seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)); // hang guard
        if (c.code.isEmpty()) {
            ASSERT_TRUE(reply.hasValue()) << reply.error().code.toStdString();
            EXPECT_EQ(reply->value("version").toString(), "0.15.0");
        } else {
            ASSERT_FALSE(reply.hasValue());
            // Errors made from a reply carry no detail, so the whole HelperError is compared with
            // a nullopt detail.
            EXPECT_EQ(reply.error(), (HelperError{c.code, std::nullopt}));
        }
        // Every case, failing ones included, must have received the whole compact request line.
        EXPECT_EQ(service.lastRequest(), "{\"cmd\":\"ping\"}\n");
    }
}

// With nothing listening, check must report service_missing within 2 seconds, so a refused
// connection isn't waited out like a timeout.
TEST(ServiceCall, NothingListeningIsMissingAtOnce) {
    const auto started = std::chrono::steady_clock::now();
    const auto result = Helper::check();
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().code, "service_missing");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

// versionMatches requires an exact text match: "0.15" and "0.15.1" don't match "0.15.0", a number
// or a missing version never matches, and an empty expected version matches nothing, not even "".
// End to end, check compares with the bundled "0.17.0" and reports service_outdated otherwise.
TEST(ServiceCheck, VersionMustBeTheBundledOne) {
    ASSERT_EQ(Helper::bundledVersion(), "0.17.0");
    const struct {
        QJsonObject reply;
        QString expected;
        bool matches;
    } cases[] = {
        {{{"ok", true}, {"version", "0.15.0"}}, "0.15.0", true},
        {{{"ok", true}, {"version", "0.15.1"}}, "0.15.0", false},
        {{{"ok", true}, {"version", "0.15"}}, "0.15.0", false},
        {{{"ok", true}}, "0.15.0", false},
        {{{"ok", true}, {"version", 15}}, "0.15.0", false},
        {{{"ok", true}, {"version", ""}}, "", false}, // a build without a version never matches
        {{{"ok", true}, {"version", "0.15.0"}}, "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Helper::versionMatches(c.reply, c.expected), c.matches)
            << QJsonDocument(c.reply).toJson().toStdString() << " vs \"" << c.expected.toStdString() << '"';

    // And end to end: the reply of the service decides.
    for (const auto &[reply, ok] : {std::pair{R"({"ok":true,"version":"0.17.0"})"
                                              "\n",
                                              true},
                                    std::pair{R"({"ok":true,"version":"0.15.0"})"
                                              "\n",
                                              false},
                                    std::pair{R"({"ok":true})"
                                              "\n",
                                              false}}) {
        // Each pass builds its own fake service, destroyed at the end of the pass before the next
        // one starts.
        FakeService service(FakeService::reply(reply));
        const auto result = Helper::check();
        EXPECT_EQ(result.hasValue(), ok) << reply;
        if (!ok) {
            EXPECT_EQ(result.error().code, "service_outdated");
        }
    }
}

// Another user holds the socket's path (it got there first, or after a crash) and answers like
// the service: the client sends it nothing and reports the service missing, naming that user.
TEST(ServiceCall, ImpostorAtTheSocketGetsNothing) {
    // The child writes 'L' once it is listening, then 'R' or '-' for whether any byte arrived from
    // the client.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // The child drops supplementary groups, then the gid, then the uid; after setuid it could no
    // longer change its groups. If any step fails it exits with 2, and the parent's first read
    // then gets end of file and the assertion fails.
    const pid_t impostor = ::fork();
    if (impostor == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = test::listenOnServiceSocket();
        (void)!::write(report[1], "L", 1);
        const int conn = fd < 0 ? -1 : ::accept(fd, nullptr, nullptr);
        // The child sends a valid reply with the bundled version unasked, so only the socket owner
        // tells it apart from the service.
        const QByteArray ping = R"({"ok":true,"version":"0.17.0"})"
                                "\n";
        (void)!::send(conn, ping.constData(), size_t(ping.size()), MSG_NOSIGNAL);
        pollfd p{conn, POLLIN, 0};
        char byte;
        // Waits up to 3 seconds for any single byte from the client.
        const bool received = ::poll(&p, 1, 3000) == 1 && ::recv(conn, &byte, 1, 0) == 1;
        (void)!::write(report[1], received ? "R" : "-", 1);
        ::_exit(0);
    }
    ::close(report[1]);
    char state = 0;
    // Blocks until the child has tried to listen, so check can't run before the socket exists.
    ASSERT_EQ(::read(report[0], &state, 1), 1);
    const auto result = Helper::check();
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().code, "service_missing");
    // The detail must name the uid the child switched to.
    EXPECT_TRUE(result.error().detail && result.error().detail->contains("65534"))
        << result.error().detail->toStdString();
    // The second byte arrives after the child's poll ends; '-' means the client sent nothing.
    ASSERT_EQ(::read(report[0], &state, 1), 1);
    EXPECT_EQ(state, '-') << "the impostor received the request";
    ::close(report[0]);
    ::waitpid(impostor, nullptr, 0);
}

// start sends cmd "start" with both documents embedded as JSON texts, not nested objects. The
// request must be one newline-ended line with slashes unescaped, and each text must parse back to
// the original object.
TEST(ServiceStart, SendsBothDocumentsAsTextsOnOneLine) {
    const QJsonObject xray{{"outbounds", QJsonArray{QJsonObject{{"protocol", "vless"}}}}};
    const QJsonObject singbox{
        {"route", QJsonObject{{"rules", QJsonArray{QJsonObject{{"process_path_regex",
                                                                QJsonArray{"(?i)/steamapps/common/"}}}}}}}};
    FakeService service(FakeService::reply("{\"ok\":true}\n"));
    ASSERT_TRUE(Helper::start(xray, singbox).hasValue());

    const QByteArray line = service.lastRequest();
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_TRUE(line.contains("(?i)/steamapps/common/")) << "slashes are written unescaped";
    const QJsonObject request = QJsonDocument::fromJson(line).object();
    EXPECT_EQ(request.value("cmd"), "start");
    ASSERT_TRUE(request.value("xray").isString());
    ASSERT_TRUE(request.value("singbox").isString());
    EXPECT_EQ(QJsonDocument::fromJson(request.value("xray").toString().toUtf8()).object(), xray);
    EXPECT_EQ(QJsonDocument::fromJson(request.value("singbox").toString().toUtf8()).object(), singbox);
}

// The service's error text becomes the code, and its "detail" field, when present, becomes the
// HelperError detail.
TEST(ServiceStart, FailureCarriesTheServiceText) {
    FakeService service(FakeService::reply(R"({"error":"xray_not_started","ok":false})"
                                           "\n"));
    const auto result = Helper::start({}, {});
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().code, "xray_not_started");

    // A refused document names the key in the detail.
    FakeService refusing(FakeService::reply(R"({"detail":"xray: reverse","error":"bad_config","ok":false})"
                                            "\n"));
    // The whole HelperError is compared, so both code and detail must match.
    EXPECT_EQ(Helper::start({}, {}).error(), (HelperError{"bad_config", QStringLiteral("xray: reverse")}));
}

// takeExit returns the exit object only from an ok reply whose exit is an object. Null, a string,
// a service error or a hang-up all give nullopt. The request is take_exit every time.
TEST(ServiceTakeExit, ReportOnlyWhenThereIsOne) {
    // A null code must come back as a JSON null inside the report, not be dropped.
    const QJsonObject report{{"core", "sing-box"}, {"code", QJsonValue::Null}, {"log", "FATAL boom"}};
    const struct {
        const char *name;
        FakeService::Behaviour serve;
        std::optional<QJsonObject> expected;
    } cases[] = {
        {"a report",
         FakeService::reply(R"({"exit":{"code":null,"core":"sing-box","log":"FATAL boom"},"ok":true})"
                            "\n"),
         report},
        {"none",
         FakeService::reply(R"({"exit":null,"ok":true})"
                            "\n"),
         std::nullopt},
        {"not an object",
         FakeService::reply(R"({"exit":"x","ok":true})"
                            "\n"),
         std::nullopt},
        {"service error",
         FakeService::reply(R"({"error":"unknown_cmd","ok":false})"
                            "\n"),
         std::nullopt},
        {"no reply", FakeService::hangUp(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeService service(c.serve);
        EXPECT_EQ(Helper::takeExit(), c.expected);
        EXPECT_EQ(service.lastRequest(), "{\"cmd\":\"take_exit\"}\n");
    }
}

// The counters come from the service; the application never talks to sing-box itself.
TEST(ServiceTraffic, TotalsOnlyWhileRunning) {
    // Totals come only from ok replies with running true: a non-numeric down and a missing up both
    // read as 0. running false, a missing running field and a service error give nullopt.
    const struct {
        const char *reply;
        std::optional<Helper::TrafficTotals> expected;
    } cases[] = {
        {R"({"down":1048576,"ok":true,"running":true,"up":2.5})", Helper::TrafficTotals{1048576, 2.5}},
        {R"({"down":"5","ok":true,"running":true})", Helper::TrafficTotals{0, 0}},
        {R"({"ok":true,"running":false})", std::nullopt},
        {R"({"down":1,"ok":true,"up":1})", std::nullopt},
        {R"({"error":"unknown_cmd","ok":false})", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        // The newline is appended because the client waits for a whole line.
        FakeService service(FakeService::reply(QByteArray(c.reply) + "\n"));
        EXPECT_EQ(Helper::traffic(), c.expected);
        EXPECT_EQ(service.lastRequest(), "{\"cmd\":\"traffic\"}\n");
    }
}

} // namespace
} // namespace tessaro
