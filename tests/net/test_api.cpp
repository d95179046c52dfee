// The backend client against the fake website: headers and bodies as the server sees them, every
// failure rule, record decoding and the operations that never fail.

#include "net_test_env.h"

#include "fixtures/fake_backend.h"
#include "net/api.h"
#include "net/http.h"

#include <QCoro/QCoroNetworkReply>

#include <QJsonArray>
#include <QJsonDocument>

using namespace tessaro;
using namespace tessaro::testing;
using namespace std::chrono_literals;

namespace {

// Builds a fake-site answer from a status and body alone; every other Answer member keeps its
// default, and callers set closeHalfway or stallHalfway on the returned copy when they need a
// broken transfer.
Answer json(int status, const std::string &body) {
    Answer a;
    a.status = status;
    a.body = body;
    return a;
}

// Parses a recorded request body as a JSON object; a body that is not a JSON object gives an empty
// QJsonObject, so a comparison with the expected object fails instead of throwing.
QJsonObject bodyOf(const SeenRequest &r) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
}

// Three outcomes stay apart: a stored token, nullopt when the read succeeds with no value, and the
// marker text when the read itself fails, so a broken store never passes a check that expects no
// token.
std::optional<QString> storedToken() {
    const SecretRead read = run(secretStore().read(QString::fromLatin1(kTokenKey)));
    return read ? *read : QStringLiteral("(unreadable)");
}

// Both persists the token and hands it to API, so logout can be checked for clearing the stored
// copy as well as the header it sends.
void signIn(const QString &token) {
    run(secretStore().write(QString::fromLatin1(kTokenKey), token));
    API::setToken(token);
}

class Api : public ::testing::Test {
protected:
    // Each test starts against its own fake site with no stored token and none set in API;
    // otherwise a token left by an earlier test would show up as an Authorization header.
    void SetUp() override {
        setWebOrigin(site.origin());
        run(secretStore().remove(QString::fromLatin1(kTokenKey)));
        API::setToken(std::nullopt);
    }
    // Returns the single request recorded for path; any other count is a non-fatal failure, and an
    // empty record gives a default SeenRequest so callers can still read its fields.
    SeenRequest only(const std::string &path) const {
        const auto seen = site.requestsTo(path);
        EXPECT_EQ(seen.size(), 1u) << path;
        return seen.empty() ? SeenRequest{} : seen.front();
    }

    // The fake site whose origin SetUp installs as the web origin; it records every request for
    // later inspection.
    FakeBackend site;
};

TEST_F(Api, HeadersWithAndWithoutToken) {
    site.on("GET", "/api/app/settings", json(200, "{}"));
    // The token sent is the one handed over, not whatever the secret store holds.
    run(secretStore().write(QString::fromLatin1(kTokenKey), QStringLiteral("OLD")));
    // This first request goes out after SetUp cleared API's token, so seen[0] must carry no
    // Authorization header even though the store now holds a value.
    ASSERT_TRUE(run(API::request(QStringLiteral("/api/app/settings"), QStringLiteral("GET"))));
    API::setToken(QStringLiteral("T0K"));
    ASSERT_TRUE(run(API::request(QStringLiteral("/api/app/settings"), QStringLiteral("GET"))));

    const auto seen = site.requestsTo("/api/app/settings");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(seen[0].hasHeader("Authorization"));
    EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer T0K");
}

TEST_F(Api, FailureRules) {
    struct Case {
        const char *name;
        Answer answer;
        ApiError error;
    };
    // Each case traces how attachKey builds an ApiError: a string reason wins, otherwise "error";
    // the HTTP status is kept even for a 200 with ok false; message is taken only when it is a
    // string, so the mistyped 500 case gives {"error", 500, {}}.
    const Case cases[] = {
        {"ok false with reason",
         json(200, R"({"ok": false, "reason": "key_taken"})"),
         {"key_taken", 200, {}}},
        {"ok false alone", json(200, R"({"ok": false})"), {"error", 200, {}}},
        {"404 html", json(404, "<html>gone</html>"), {"error", 404, {}}},
        {"reason and message",
         json(429, R"({"reason": "rate_limited", "message": "wait"})"),
         {"rate_limited", 429, "wait"}},
        {"mistyped members", json(500, R"({"reason": 5, "message": []})"), {"error", 500, {}}},
        {"401", json(401, R"({"reason": "unauthorized"})"), {"unauthorized", 401, {}}},
    };
    for (const auto &c : cases) {
        // Registering the same route every round relies on on() replacing the earlier answer for
        // that method and path.
        site.on("POST", "/api/auth/attach", c.answer);
        // attachKey yields an optional error: present means failure, absent means success, as the
        // ok-true check below shows.
        const auto error = run(API::attachKey(QStringLiteral("QD-AAAA-BBBB-CCCC")));
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(*error, c.error) << c.name;
    }
    site.on("POST", "/api/auth/attach", json(200, R"({"ok": true})"));
    EXPECT_FALSE(run(API::attachKey(QStringLiteral("QD-AAAA-BBBB-CCCC"))));
    // The last recorded attach request must carry the key as the body's only member.
    EXPECT_EQ(bodyOf(site.requestsTo("/api/auth/attach").back()),
              (QJsonObject{{"key", "QD-AAAA-BBBB-CCCC"}}));

    // Nothing listens on this port, so the connection fails and the error is "network" with status
    // 0, since no HTTP status ever arrived.
    setWebOrigin("http://127.0.0.1:" + std::to_string(refusedPort()));
    const auto offline = run(API::me());
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.error(), (ApiError{"network", 0, {}}));
}

TEST(ApiErrorText, ByReasonAlone) {
    const std::pair<const char *, const char *> cases[] = {
        {"network", "Нет связи с сервером. Проверьте интернет."},
        {"rate_limited", "Слишком много попыток. Подождите минуту."},
        {"not_found", "Такой ключ не найден."},
        {"key_taken", "Этот ключ уже привязан к другому аккаунту."},
        {"error", "Что-то пошло не так. Попробуйте ещё раз."},
        {"decoding", "Что-то пошло не так. Попробуйте ещё раз."},
        {"whatever", "Что-то пошло не так. Попробуйте ещё раз."},
    };
    // text() depends on reason alone: status 404 and message "detail" are passed in every case and
    // never show; "error", "decoding" and any unknown reason share one generic text.
    for (const auto &[reason, text] : cases)
        EXPECT_EQ((ApiError{QString::fromUtf8(reason), 404, QStringLiteral("detail")}.text()),
                  QString::fromUtf8(text));
}

TEST_F(Api, MeDecodesOptionalKeysAndRejectsMissingRequiredOnes) {
    site.on("GET", "/api/auth/me", json(200, R"({"login": "u", "role": "user", "extra": 1,
        "subs": [{"key": "QD-1", "sub": "https://x/sub/1", "blocked": false},
                 {"key": "QD-2", "sub": "https://x/sub/2", "blocked": true, "expiresAt": 1700000000000.5,
                  "name": "Дом", "local": null}]})"));
    // Optional members such as expiresAt, name and local decode to nullopt when absent or null,
    // and unknown members like "extra" are ignored.
    const auto me = run(API::me());
    ASSERT_TRUE(me);
    ASSERT_EQ(me->subs.size(), 2);
    EXPECT_EQ(me->subs[0], (Sub{"QD-1", "https://x/sub/1", std::nullopt, false, std::nullopt, std::nullopt}));
    EXPECT_EQ(me->subs[1].expiresAt, 1700000000000.5);
    EXPECT_EQ(me->subs[1].name, QStringLiteral("Дом"));
    // The round trip through toJson and fromJson must give an equal value, so toJson has to write
    // every field fromJson reads.
    EXPECT_EQ(Me::fromJson(me->toJson()), *me);

    // Each body lacks a required member, mistypes one (including the optional email), is not an
    // object, or is not JSON at all.
    const char *broken[] = {
        R"({"login": "u", "role": "user", "subs": [{"key": "QD-1", "sub": "s"}]})", // no "blocked"
        R"({"login": "u", "role": "user", "subs": [{"key": "QD-1", "sub": "s", "blocked": "no"}]})",
        R"({"login": "u", "subs": []})",
        R"({"login": "u", "role": "user", "subs": [], "email": 5})",
        R"([1, 2])",
        "not json",
    };
    for (const char *body : broken) {
        site.on("GET", "/api/auth/me", json(200, body));
        const auto result = run(API::me());
        ASSERT_FALSE(result) << body;
        // Decoding failures report status 0 rather than the 200 received, which keeps them apart
        // from refusals by the server.
        EXPECT_EQ(result.error().reason, QStringLiteral("decoding")) << body;
        EXPECT_EQ(result.error().status, 0) << body;
    }
}

TEST_F(Api, History) {
    // A missing or null orders member decodes as an empty list; amount may be fractional and promo
    // is optional, while an order holding only an id fails the whole call below.
    const std::pair<const char *, qsizetype> cases[] = {
        {"{}", 0},
        {R"({"orders": null})", 0},
        {R"({"orders": [{"id": "o1", "when": 1, "plan": "m1", "amount": 199, "method": "card", "status": "paid"},
                        {"id": "o2", "when": 2, "plan": "y1", "amount": 1.5, "method": "sbp", "status": "pending",
                         "promo": "P"}]})",
         2},
    };
    for (const auto &[body, count] : cases) {
        site.on("GET", "/api/account/history", json(200, body));
        const auto orders = run(API::history());
        ASSERT_TRUE(orders) << body;
        EXPECT_EQ(orders->size(), count) << body;
    }
    site.on("GET", "/api/account/history", json(200, R"({"orders": [{"id": "o1"}]})"));
    EXPECT_FALSE(run(API::history()));
}

TEST_F(Api, SignInLink) {
    site.on("POST", "/api/app/link/start",
            json(200, R"({"code": "123456", "secret": "s+/&=", "url": "https://w/x"})"));
    const auto start = run(API::linkStart());
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, (LinkStart{"123456", "s+/&=", "https://w/x"}));
    // The start request names the device with its platform-specific text and nothing else.
    EXPECT_EQ(bodyOf(only("/api/app/link/start")), (QJsonObject{{"device", "Tessaro для Linux"}}));

    site.on("GET", "/api/app/link/poll", json(200, R"({"status": "done", "token": "TOKEN"})"));
    const auto poll = run(API::linkPoll(start->secret));
    ASSERT_TRUE(poll);
    EXPECT_EQ(*poll, (LinkPoll{"done", "TOKEN"}));
    // The secret travels percent-encoded in the query: +, /, & and = are all escaped, so the &
    // inside the secret cannot split the query.
    EXPECT_EQ(only("/api/app/link/poll").query, "secret=s%2B%2F%26%3D");

    // A poll answer without status fails to decode even when a token is present.
    site.on("GET", "/api/app/link/poll", json(200, R"({"token": "TOKEN"})"));
    EXPECT_FALSE(run(API::linkPoll(QStringLiteral("s"))));
}

TEST_F(Api, SettingsSync) {
    site.on(
        "POST", "/api/app/settings",
        json(
            200,
            R"({"settings": {"sites": ["a.ru"], "apps": {"linux": ["steam"], "mac": ["X"]}, "updatedAt": 7}})"));
    // Only the linux app list is kept and the mac entry is dropped; the request body sends
    // platform linux with flat sites and apps arrays.
    const auto saved = run(API::saveAppSettings({QStringLiteral("a.ru")}, {QStringLiteral("steam")}));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (RemoteSettings{{"a.ru"}, QStringList{"steam"}, 7}));
    EXPECT_EQ(
        bodyOf(only("/api/app/settings")),
        (QJsonObject{{"platform", "linux"}, {"sites", QJsonArray{"a.ru"}}, {"apps", QJsonArray{"steam"}}}));
}

TEST_F(Api, CutOffAnswersAreNetworkFailures) {
    // A 200 whose body breaks off would otherwise decode as an empty copy saved at time 0.
    Answer cut = json(
        200, R"({"settings": {"sites": ["a.ru", "b.ru"], "apps": {"linux": ["steam"]}, "updatedAt": 7}})");
    cut.closeHalfway = true;
    site.on("POST", "/api/app/settings", cut);
    // The fake site closes the connection partway through the body, and the client must report
    // network with status 0 instead of decoding the fragment.
    const auto saved = run(API::saveAppSettings({QStringLiteral("a.ru")}, {}));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), (ApiError{"network", 0, {}}));

    cut.body =
        R"({"code": "Ab12", "secret": "S", "url": "https://w/lk?link=Ab12", "padding": "............"})";
    site.on("POST", "/api/app/link/start", cut);
    // The same cut answer, reused for linkStart, reaches the user as the no-connection text.
    const auto started = run(API::linkStart());
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().text(), QStringLiteral("Нет связи с сервером. Проверьте интернет."));
}

TEST_F(Api, BodiesThatStallOrBreakOffAreTransportFailures) {
    const std::string body(4000, 'x');
    Answer stalled = json(200, body);
    stalled.stallHalfway = true;
    Answer cut = json(200, body);
    cut.closeHalfway = true;
    site.on("GET", "/whole", json(200, body));
    site.on("GET", "/missing", json(404, body));
    site.on("GET", "/stalled", stalled);
    site.on("GET", "/cut", cut);
    const std::pair<const char *, bool> cases[] = {
        {"/whole", false}, {"/missing", false}, {"/stalled", true}, {"/cut", true}};
    for (const auto &[path, transport] : cases) {
        const QUrl url(QString::fromStdString(site.origin() + path));
        // With the 300 ms passed to makeRequest the stalled transfer ends as a transport error,
        // while a complete 404 must not count as one, so HTTP errors stay apart from transport
        // failures.
        const bool failed = run([](QUrl url) -> QCoro::Task<bool> {
            ReplyPtr reply(network().get(makeRequest(url, 300ms)));
            co_await reply.get();
            co_return isTransportError(*reply);
        }(url));
        EXPECT_EQ(failed, transport) << path;
    }
}

TEST(Remote, EveryMissingOrMistypedPartFallsBack) {
    // The fallback: no sites, no app list and time 0.
    const RemoteSettings none{{}, std::nullopt, 0};
    // Any missing or mistyped part collapses the whole result to none: an empty body, a settings
    // array, a settings object without sites, a non-string in sites, a string linux list or a
    // string updatedAt; an empty linux list stays an empty list, distinct from nullopt.
    const std::pair<const char *, RemoteSettings> cases[] = {
        {"", none},
        {"{}", none},
        {R"({"settings": []})", none},
        {R"({"settings": {"apps": {"mac": ["X"]}}})", none},
        {R"({"settings": {"sites": ["a", 1], "apps": {"linux": "steam"}, "updatedAt": "7"}})", none},
        {R"({"settings": {"sites": ["a"], "apps": {"linux": []}, "updatedAt": 1.5}})",
         {{"a"}, QStringList{}, 1.5}},
    };
    for (const auto &[body, expected] : cases)
        EXPECT_EQ(API::remote(body), expected) << body;
}

TEST_F(Api, WebUrlAndLogoutNeverFail) {
    site.on("POST", "/api/app/web-login", json(200, R"({"url": "https://w/login?t=1"})"));
    // The next path goes in the JSON body, and a returned url is used as it stands.
    EXPECT_EQ(run(API::webURL(QStringLiteral("/plans/m1"))), QStringLiteral("https://w/login?t=1"));
    EXPECT_EQ(bodyOf(only("/api/app/web-login")), (QJsonObject{{"next", "/plans/m1"}}));
    site.on("POST", "/api/app/web-login", json(200, R"({"link": "x"})"));
    // Without a url member the result falls back to the web origin joined with the path.
    EXPECT_EQ(run(API::webURL(QStringLiteral("/plans/m1"))),
              QString::fromStdString(site.origin()) + "/plans/m1");

    signIn(QStringLiteral("T0K"));
    site.on("POST", "/api/auth/logout", json(200, "{}"));
    // Logout sends the current token, then clears both the stored token and API's copy, as the
    // header-less web-login request below shows.
    run(API::logout());
    EXPECT_EQ(only("/api/auth/logout").header("Authorization"), "Bearer T0K");
    EXPECT_FALSE(storedToken());
    run(API::webURL(QStringLiteral("/plans/m1")));
    EXPECT_FALSE(site.requestsTo("/api/app/web-login").back().hasHeader("Authorization"));

    const std::string offline = "http://127.0.0.1:" + std::to_string(refusedPort());
    setWebOrigin(offline);
    // Offline, webURL still returns origin plus path rather than failing.
    EXPECT_EQ(run(API::webURL(QStringLiteral("/plans/y1"))), QString::fromStdString(offline) + "/plans/y1");
    signIn(QStringLiteral("T0K"));
    run(API::logout());
    // Logout clears the stored token even when the server cannot be reached.
    EXPECT_FALSE(storedToken());
}

} // namespace
