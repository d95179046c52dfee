// Subscription sources against the fake website: inline text, downloads and every error, the device
// headers the server sees, and the one mirror attempt.

#include "net_test_env.h"

#include "fixtures/fake_backend.h"
#include "net/subscription_fetch.h"

#include <QRegularExpression>

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// Two vless links that differ in id, port and fragment; parsing them gives the two servers most
// cases expect.
const std::string kLinks =
    "vless://3f1c9a6e-7b2d-4e0a-9c51-2d7f8e4b6a10@127.0.0.1:443?type=tcp&security=none#A\n"
    "vless://3f1c9a6e-7b2d-4e0a-9c51-2d7f8e4b6a11@127.0.0.1:444?type=tcp&security=none#B\n";

// Answers as text/plain, with the given status and body.
Answer plain(int status, const std::string &body) {
    Answer a;
    a.status = status;
    a.body = body;
    a.contentType = "text/plain";
    return a;
}
Answer ok(const std::string &body) {
    return plain(200, body);
}

class Fetch : public ::testing::Test {
protected:
    void SetUp() override { setWebOrigin(site.origin()); }

    // Every fetch passes the test's one MemoryStore, so identifiers derived from it stay the same
    // across calls.
    Expected<ServerList, SubError> fetch(const QString &source) { return run(fetchConfigs(source, store)); }
    QString subOnSite(const std::string &path) const { return QString::fromStdString(site.origin() + path); }
    // A subscription host other than the website that cannot be reached.
    static QString unreachable(const QString &path) {
        return QStringLiteral("http://127.0.0.2:%1%2").arg(refusedPort()).arg(path);
    }

    FakeBackend site;
    MemoryStore store;
};

TEST_F(Fetch, InlineLinksNeedNoNetwork) {
    const auto two = fetch(QStringLiteral("links:") + QString::fromStdString(kLinks));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->size(), 2);
    // A links: prefix with nothing after it, or text holding no links, gives empty without
    // touching the network.
    for (const char *source : {"links:", "plain words with spaces"}) {
        const auto none = fetch(QString::fromUtf8(source));
        ASSERT_FALSE(none) << source;
        EXPECT_EQ(none.error(), SubError::empty()) << source;
    }
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(Fetch, AnswersOfTheSubscriptionServer) {
    struct Case {
        const char *name;
        Answer answer;
        std::optional<SubError> error; // absent: two servers
    };
    // 403 means blocked even with a valid body; an empty 200 and a 204 are both empty; other error
    // codes become http(status) whatever the body; a redirect is followed to /moved/T1.
    const Case cases[] = {
        {"links", ok(kLinks), std::nullopt},
        {"403 even with links", plain(403, kLinks), SubError::blocked()},
        {"200 empty", ok(""), SubError::empty()},
        {"204", plain(204, ""), SubError::empty()},
        {"500", plain(500, "oops"), SubError::http(500)},
        {"404", plain(404, kLinks), SubError::http(404)},
        {"redirect", Answer::redirect("/moved/T1"), std::nullopt},
    };
    site.on("GET", "/moved/T1", ok(kLinks));
    for (const auto &c : cases) {
        site.on("GET", "/sub/T1", c.answer);
        const auto result = fetch(subOnSite("/sub/T1"));
        if (!c.error) {
            ASSERT_TRUE(result) << c.name;
            EXPECT_EQ(result->size(), 2) << c.name;
        } else {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error(), *c.error) << c.name;
        }
    }
    // No error of an answering server leads to a mirror attempt.
    EXPECT_TRUE(site.requestsTo("/s/T1").empty());

    // A list whose body breaks off is not a shorter list.
    Answer cut = ok(kLinks);
    // Cut partway, the list must fail as network rather than come back holding only the first
    // link.
    cut.closeHalfway = true;
    site.on("GET", "/sub/T1", cut);
    const auto result = fetch(subOnSite("/sub/T1"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, SubError::Kind::network);
}

TEST_F(Fetch, DeviceHeadersAreStableAcrossCalls) {
    site.on("GET", "/sub/T2", ok(kLinks));
    ASSERT_TRUE(fetch(subOnSite("/sub/T2")));
    ASSERT_TRUE(fetch(subOnSite("/sub/T2")));
    const auto seen = site.requestsTo("/sub/T2");
    ASSERT_EQ(seen.size(), 2u);
    for (const auto &r : seen) {
        // Both calls must send the same fixed headers and a 32-digit lower-case hex hwid;
        // comparing the two hwids below checks that it stays the same.
        EXPECT_EQ(r.header("User-Agent"), "Happ/3.8.0 Tessaro-Desktop/1.5.4 (Linux)");
        EXPECT_EQ(r.header("x-device-os"), "Linux");
        EXPECT_EQ(r.header("x-device-model"), "PC");
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                        .match(QString::fromStdString(r.header("x-hwid")))
                        .hasMatch());
    }
    EXPECT_EQ(seen[0].header("x-hwid"), seen[1].header("x-hwid"));
}

TEST_F(Fetch, UnreachableHostFallsBackToTheMirrorOnce) {
    site.on("GET", "/s/TOK", ok(kLinks));
    // The source host refuses, so the fetch retries once at the site's /s/ plus token; the ?x=1
    // query is dropped and the device headers still go along.
    const auto result = fetch(unreachable(QStringLiteral("/sub/TOK?x=1")));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 2);
    const auto mirror = site.requestsTo("/s/TOK");
    ASSERT_EQ(mirror.size(), 1u);
    EXPECT_EQ(mirror[0].query, ""); // the query is not carried over
    EXPECT_EQ(mirror[0].header("x-device-os"), "Linux");

    // A mirror answering 403 gives blocked, just as the original host would.
    site.on("GET", "/s/TOK", plain(403, kLinks));
    const auto blocked = fetch(unreachable(QStringLiteral("/sub/TOK")));
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), SubError::blocked());
}

TEST_F(Fetch, NoMirrorGivesTheNetworkError) {
    // Sources with no mirror: a path that is not sub followed by a token, or the site's own host.
    // Each fails as network with a non-empty description, and the site sees no request.
    const QString noMirror[] = {
        unreachable(QStringLiteral("/x/sub/TOK")), // a leading piece before "sub"
        unreachable(QStringLiteral("/sub")),
        // the website's own host
        QStringLiteral("http://127.0.0.1:%1/sub/TOK").arg(refusedPort()),
    };
    for (const auto &source : noMirror) {
        const auto result = fetch(source);
        ASSERT_FALSE(result) << source.toStdString();
        EXPECT_EQ(result.error().kind, SubError::Kind::network) << source.toStdString();
        EXPECT_FALSE(result.error().description.isEmpty()) << source.toStdString();
    }
    EXPECT_TRUE(site.requests().empty());

    // The mirror itself unreachable: the network error of the second attempt.
    setWebOrigin("http://localhost:" + std::to_string(refusedPort()));
    const auto both = fetch(unreachable(QStringLiteral("/sub/TOK")));
    ASSERT_FALSE(both);
    EXPECT_EQ(both.error().kind, SubError::Kind::network);
}

TEST(SiteMirror, OnlySubPlusTokenOnAnotherHost) {
    setWebOrigin("https://site.test");
    // Doubled slashes, a trailing slash, a query and a fragment are tolerated and the token keeps
    // its percent-encoding; the path must be lower-case sub then a token, on a host other than the
    // site.
    const std::pair<const char *, const char *> cases[] = {
        {"https://other.test/sub/abc", "https://site.test/s/abc"},
        {"https://other.test/sub/abc/?q=1#f", "https://site.test/s/abc"},
        {"https://other.test//sub//abc", "https://site.test/s/abc"},
        {"https://other.test/sub/a%20b", "https://site.test/s/a%20b"},
        {"https://site.test/sub/abc", nullptr},
        {"https://other.test/SUB/abc", nullptr},
        {"https://other.test/sub/", nullptr},
        {"https://other.test/api/sub/abc", nullptr},
        {"https://other.test/s/abc", nullptr},
        {"not a url at all", nullptr},
    };
    for (const auto &[source, mirror] : cases) {
        const auto got = siteMirror(QString::fromUtf8(source));
        if (mirror) {
            ASSERT_TRUE(got) << source;
            EXPECT_EQ(got->toString(QUrl::FullyEncoded).toStdString(), mirror) << source;
        } else {
            EXPECT_FALSE(got) << source << " -> " << got->toString().toStdString();
        }
    }
}

} // namespace

namespace {

TEST_F(Fetch, WhatTheSubscriptionSaysOfItself) {
    // The hysteria2 link is skipped and reported in note, while the headers supply traffic
    // counters, expiry, a base64-prefixed title expected in decoded form, and the update interval.
    Answer answer = ok(kLinks + "hysteria2://pw@127.0.0.1:1#H\n");
    answer.headers = {
        {"subscription-userinfo", "upload=1024; download=2048; total=10737418240; expire=1893456000"},
        {"profile-title", "base64:0JzQvtC5INC/0YDQvtCy0LDQudC00LXRgA=="},
        {"profile-update-interval", "12"}};
    site.on("GET", "/sub/T3", answer);
    const auto fetched = run(fetchSubscription(subOnSite("/sub/T3"), store));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->servers.size(), 2);
    EXPECT_EQ(fetched->note, QString::fromUtf8("1 сервер пропущен: hysteria2 не поддерживается"));
    EXPECT_EQ(fetched->info,
              (SubInfo{1024, 2048, 10737418240, 1893456000, QString::fromUtf8("Мой провайдер"), 12}));
}

TEST_F(Fetch, BodyAboveTheCapIsRefused) {
    // Sent as it is: a compressed body would meet Qt's own guard against compression bombs first.
    Answer answer = ok(std::string(size_t(kMaxBodyBytes) + 1, 'a'));
    answer.contentType = "application/octet-stream";
    site.on("GET", "/sub/T4", answer);
    const auto result = fetch(subOnSite("/sub/T4"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), SubError::tooLarge());
}

} // namespace
