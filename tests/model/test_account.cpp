// The account side against the fake website: sign-in polling and its limit, the Google address,
// account loading with back-off and expiry, refresh after a purchase, and the settings sync.

#include "model_env.h"

#include <QUrlQuery>

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// One day in milliseconds, so expiry times can be built as offsets from the current wall-clock
// time.
constexpr qint64 kDay = 24LL * 3600 * 1000;
const QString kToken = QStringLiteral("T0K");

// Builds an expiry timestamp from the real clock, not the model's sped-up clock, returned as a
// double because subJson takes one. For example, future(30) is now plus 2,592,000,000 ms.
double future(int days) {
    return double(QDateTime::currentMSecsSinceEpoch() + days * kDay);
}

// The read gives an expected-like result. On success it returns the stored optional as-is, so an
// absent token is std::nullopt. On a read error it returns the text "(unreadable)", which never
// equals std::nullopt or a real token, so a failed read cannot pass for "no token".
std::optional<QString> storedToken() {
    const SecretRead read = run(secretStore().read(QString::fromLatin1(kTokenKey)));
    return read ? *read : QStringLiteral("(unreadable)");
}

// The body always carries sites and updatedAt. Apps go under a "linux" key only when `apps` is
// given, so passing std::nullopt yields a copy with no apps at all. The case "newer remote without
// apps keeps local apps" depends on that difference from an empty list.
QJsonObject remoteJson(QStringList sites, std::optional<QStringList> apps, double updatedAt) {
    QJsonObject settings{{"sites", QJsonArray::fromStringList(sites)}, {"updatedAt", updatedAt}};
    if (apps) settings["apps"] = QJsonObject{{"linux", QJsonArray::fromStringList(*apps)}};
    return {{"settings", settings}};
}

// Parses a recorded request body as a JSON object; a body that is not a JSON object gives an empty
// object.
QJsonObject bodyOf(const SeenRequest &r) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
}

// Each test gets a fresh fake site and in-memory store. SetUp points the model's web origin at the
// site and serves two subscriptions, with two and three links. It also serves a settings endpoint
// whose GET reports updatedAt 0 and whose POST answers updatedAt 7, which is why a successful
// upload leaves settingsSyncedAt at "7".
class Account : public ::testing::Test {
protected:
    void SetUp() override {
        setWebOrigin(site.origin());
        site.on("GET", "/sub/a", textAnswer(vlessLinks(2)));
        site.on("GET", "/sub/b", textAnswer(vlessLinks(3)));
        site.on("GET", "/api/app/settings", jsonAnswer(200, remoteJson({}, std::nullopt, 0)));
        site.on("POST", "/api/app/settings", jsonAnswer(200, remoteJson({}, std::nullopt, 7)));
    }
    // Absolute address on the fake site, used both as subscription sources and as the expected
    // sign-in addresses.
    QString url(const char *path) const {
        return QString::fromStdString(site.origin()) + QLatin1String(path);
    }
    // Registering the route again replaces the earlier answer, so tests can change the account
    // between loads.
    void serveMe(QJsonArray subs) { site.on("GET", "/api/auth/me", jsonAnswer(200, meJson(subs))); }

    FakeBackend site;
    MemoryStore store;
};

// A "done" answer without a token must not sign in, and polling must go on. Once a token appears
// the next poll completes the sign-in.
TEST_F(Account, PollingSignsInOnlyWithAToken) {
    site.on("GET", "/api/app/link/poll", jsonAnswer(200, {{"status", "done"}}));
    serveMe({subJson("A", url("/sub/a"), future(30))});
    // The selection points at a local subscription that does not exist. After sign-in it must have
    // moved to ACCOUNT.
    store.setString("selectedSub", "LOCAL:gone");
    ModelRun model(store, std::nullopt, 100.0); // polls every 20 ms
    model->pollLink(LinkStart{"CODE", "s e/cret", url("/lk")});
    ASSERT_TRUE(waitFor([&] { return site.requestsTo("/api/app/link/poll").size() >= 3; }));
    EXPECT_FALSE(model->signedIn());

    // From the next poll on the answer carries a token. The token must then be written to the
    // secret store, the guest flag cleared, onboarding left and the pending link dropped.
    site.on("GET", "/api/app/link/poll", jsonAnswer(200, {{"status", "done"}, {"token", kToken}}));
    ASSERT_TRUE(waitFor([&] { return model->toastText() == QStringLiteral("Вход выполнен"); }));
    EXPECT_EQ(storedToken(), kToken);
    EXPECT_EQ(store.string("guest"), "false");
    EXPECT_FALSE(model->onboarding());
    EXPECT_FALSE(model->link().has_value());
    EXPECT_EQ(model->me()->subs.size(), 1);
    EXPECT_EQ(model->selectedKey(), QStringLiteral("ACCOUNT"));
    // Waited for because the two servers come from downloading /sub/a after sign-in, which
    // finishes later.
    EXPECT_TRUE(waitFor([&] { return model->servers().size() == 2; }));
    // The secret contains a space and a slash. Decoding the first poll's query must give it back
    // exactly, which shows it was percent-encoded on the way out.
    EXPECT_EQ(QUrlQuery(QString::fromStdString(site.requestsTo("/api/app/link/poll").front().query))
                  .queryItemValue("secret", QUrl::FullyDecoded),
              QStringLiteral("s e/cret"));
}

// Covers two ways polling gives up. Either every poll answers 502 until the ten-minute limit, or
// the server reports "expired". Both must end with the same expired-code toast, no pending link
// and no sign-in.
TEST_F(Account, PollingEndsAfterTenMinutesOrExpiry) {
    for (const bool expired : {false, true}) {
        SCOPED_TRACE(expired ? "expired" : "every request failed");
        site.on("GET", "/api/app/link/poll",
                expired ? jsonAnswer(200, {{"status", "expired"}}) : jsonAnswer(502, {}));
        // Each pass builds its own model. The previous pass's ModelRun was destroyed at the end of
        // its iteration, which shut its tasks down.
        ModelRun model(store, std::nullopt, 1000.0); // 600 s in 0.6 s
        model->pollLink(LinkStart{"CODE", "S", url("/lk")});
        ASSERT_TRUE(waitFor([&] {
            return model->toastText() == QStringLiteral("Код устарел — нажмите «Войти через сайт» ещё раз");
        }));
        EXPECT_FALSE(model->link().has_value());
        EXPECT_FALSE(model->signedIn());
    }
}

// authBack right after pollLink cancels the poll before its first request and returns to intro
// step 2.
TEST_F(Account, BackLeavesTheWaitingScreen) {
    site.on("GET", "/api/app/link/poll", jsonAnswer(200, {{"status", "done"}, {"token", kToken}}));
    ModelRun model(store, std::nullopt, 1.0);
    model->pollLink(LinkStart{"CODE", "S", url("/lk")});
    model->authBack();
    EXPECT_EQ(model->introStep(), 2);
    // With no poll request seen after this wait, the poll was cancelled rather than merely
    // delayed.
    QTest::qWait(2500); // past the first poll
    EXPECT_TRUE(site.requestsTo("/api/app/link/poll").empty());
    // Opened this way, sign-in sits at intro step 3 inside onboarding. Back then leaves onboarding
    // altogether instead of stepping back to 2.
    model->openSignIn(false, true); // from the window: back returns there
    EXPECT_TRUE(model->onboarding());
    EXPECT_EQ(model->introStep(), 3);
    model->authBack();
    EXPECT_FALSE(model->onboarding());
}

TEST_F(Account, SignInAddresses) {
    // Without a window the browser cannot open; the address is what matters here.
    site.on("POST", "/api/app/link/start",
            jsonAnswer(200, {{"code", "Ab12"}, {"secret", "S"}, {"url", url("/lk?link=Ab12")}}));
    ModelRun model(store, std::nullopt, 1.0);
    // Registering appends tab=register to the site path. The Google form instead puts the whole
    // site path, percent-encoded, into the next= parameter of /api/auth/google.
    struct Case {
        bool registering, google;
        QString address;
    };
    const Case cases[] = {
        {false, false, url("/lk?link=Ab12")},
        {true, false, url("/lk?link=Ab12&tab=register")},
        {true, true, url("/api/auth/google?next=%2Flk%3Flink%3DAb12")},
    };
    for (const auto &c : cases) {
        // startLink yields std::nullopt on success, or the message to show on failure. A new start
        // replaces the pending link each time.
        EXPECT_EQ(run(model->startLink(c.registering, c.google)), std::nullopt);
        ASSERT_TRUE(model->link().has_value());
        EXPECT_EQ(model->linkURL(*model->link()), c.address);
    }
    // Even the unreserved characters - . _ ~ come out as %2D %2E %5F %7E, alongside / ? = as %2F
    // %3F %3D. So this address escapes every character except letters and digits.
    EXPECT_EQ(model->linkURL(LinkStart{"a-b.c_d~e", "S", "u"}),
              url("/api/auth/google?next=%2Flk%3Flink%3Da%2Db%2Ec%5Fd%7Ee"));
    // Clears the pending link before the failing start, so the failure is not masked by a link
    // left from the table above.
    model->authBack();

    // A 429 with reason rate_limited is turned into the rate-limit message, returned as text
    // rather than a toast.
    site.on("POST", "/api/app/link/start", jsonAnswer(429, {{"reason", "rate_limited"}}));
    const auto failed = run(model->startLink(false, false));
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(*failed, QStringLiteral("Слишком много попыток. Подождите минуту."));
}

// Bootstrap checks for an update and loads the account, whose single subscription yields two
// servers and is cached under meCache. Regaining focus reloads the account at most once per 10 s
// of model time.
TEST_F(Account, StartUpLoadsTheAccountChecksForUpdatesAndRefreshesOnFocus) {
    serveMe({subJson("A", url("/sub/a"), future(30))});
    site.on("GET", "/app/latest-linux.json",
            jsonAnswer(200, {{"version", "99.0.0"}, {"url", url("/update.zip")}, {"sha256", "00"}}));
    ModelRun model(store, kToken, 100.0); // the 3-second pause takes 30 ms, 10 s take 100 ms
    model->bootstrap();
    ASSERT_TRUE(waitFor([&] { return model->update().has_value(); }));
    EXPECT_EQ(model->update()->version, QStringLiteral("99.0.0"));
    ASSERT_TRUE(waitFor([&] { return model->me().has_value() && model->servers().size() == 2; }));
    EXPECT_TRUE(store.values.contains("meCache"));

    // Counted before the focus events, so only the reloads they cause are measured.
    const auto before = site.requestsTo("/api/auth/me").size();
    model->becameActive();
    const QDateTime first = model->clock().now(); // no earlier than the check it made
    model->becameActive();                        // within 10 s of the first: nothing
    ASSERT_TRUE(waitFor([&] { return site.requestsTo("/api/auth/me").size() == before + 1; }));
    // At 100x, 50 ms is about 5 s of model time, still inside the 10 s window. The count staying
    // at one more shows the second activation was dropped, not queued.
    QTest::qWait(50);
    EXPECT_EQ(site.requestsTo("/api/auth/me").size(), before + 1);
    // Waits until the model clock is more than 10 s past the first check; at 100x that is roughly
    // 100 ms of real time.
    ASSERT_TRUE(waitFor([&] { return first.msecsTo(model->clock().now()) > 10000; }));
    model->becameActive();
    EXPECT_TRUE(waitFor([&] { return site.requestsTo("/api/auth/me").size() == before + 2; }));
}

// The retry pause doubles from 2 per attempt and is capped at 60. Attempt 5 would be 2·2^5 = 64,
// so it becomes 60, and so does every later attempt.
TEST_F(Account, LoadFailuresRetryWithGrowingPausesUntilSignedOut) {
    const int expected[] = {2, 4, 8, 16, 32, 60, 60, 60};
    for (int attempt = 0; attempt < 8; ++attempt)
        EXPECT_EQ(accountRetryDelay(attempt).count(), expected[attempt]);

    site.on("GET", "/api/auth/me", jsonAnswer(500, {}));
    // The first six pauses add up to 2+4+8+16+32+60 = 122 s of model time.
    ModelRun model(store, kToken, 1000.0); // the first six pauses take 0.12 s
    run(secretStore().write(QString::fromLatin1(kTokenKey), kToken));
    model->bootstrap();
    // Seven requests means the first load plus six retries.
    ASSERT_TRUE(waitFor([&] { return site.requestsTo("/api/auth/me").size() >= 7; }));
    // Logging out must end the retry loop. At most one request already in flight may still arrive,
    // hence seen + 1 below. The token must also be removed from the secret store.
    run(model->logout());
    EXPECT_EQ(model->toastText(), QStringLiteral("Вы вышли из аккаунта"));
    const auto seen = site.requestsTo("/api/auth/me").size();
    QTest::qWait(300);
    EXPECT_LE(site.requestsTo("/api/auth/me").size(), seen + 1);
    EXPECT_EQ(storedToken(), std::nullopt);
}

// A 401 must clear the account, its cache and the stored token without showing any toast.
TEST_F(Account, ExpiredTokenSignsOutSilently) {
    // The cached account makes me() present as soon as the model is built, before any request is
    // made.
    store.setData("meCache", QJsonDocument(meJson({subJson("A", url("/sub/a"), future(3))})).toJson());
    site.on("GET", "/api/auth/me", jsonAnswer(401, {{"error", "unauthorized"}}));
    ModelRun model(store, kToken);
    ASSERT_TRUE(model->me().has_value());
    // Awaited to completion, so the checks below see the outcome of the 401.
    run(model->loadMe(0));
    EXPECT_FALSE(model->me().has_value());
    EXPECT_TRUE(model->realSubs().isEmpty());
    EXPECT_FALSE(store.values.contains("meCache"));
    EXPECT_EQ(storedToken(), std::nullopt);
    EXPECT_FALSE(model->hasToast());
}

// A keyring that cannot be read (locked, its prompt dismissed, its daemon restarting).
class LockedKeyring : public SecretStore {
public:
    QCoro::Task<SecretRead> read(QString) override { co_return unexpected(SecretError::unreadable()); }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override {
        ++removals;
        co_return;
    }
    int removals = 0;
};

// An unreadable keyring must not be taken as "no token". The model keeps the token it was built
// with, still signs in, keeps its cache and sends that token as the bearer.
TEST_F(Account, UnreadableKeyringKeepsTheAccount) {
    Answer me = jsonAnswer(200, meJson({subJson("A", url("/sub/a"), future(30))}));
    me.bearer = kToken.toStdString();
    site.on("GET", "/api/auth/me", me);
    store.setData("meCache", QJsonDocument(meJson({subJson("A", url("/sub/a"), future(30))})).toJson());
    ModelRun model(store, kToken);
    // A reference is taken before ownership moves into the global store. It stays valid until the
    // store is replaced at the end of the test.
    auto keyring = std::make_unique<LockedKeyring>();
    const LockedKeyring &locked = *keyring;
    setSecretStore(std::move(keyring));
    EXPECT_EQ(run(AppModel::storedToken()), std::nullopt); // this run only; nothing is removed
    run(model->loadMe(0));
    EXPECT_TRUE(model->signedIn());
    EXPECT_TRUE(model->me().has_value());
    EXPECT_TRUE(store.values.contains("meCache"));
    EXPECT_EQ(locked.removals, 0);
    EXPECT_EQ(site.requestsTo("/api/auth/me").back().header("Authorization"), "Bearer T0K");
    // Restores a working file-backed keyring in the environment folder for later tests. All checks
    // above are EXPECTs, so this line is always reached.
    setSecretStore(std::make_unique<FileSecretStore>(modelTestEnv->path() + QStringLiteral("/secrets")));
}

// refreshSubs returns true only when the account's subscriptions changed. Going from none to one
// is a purchase: it shows the activation toast and selects ACCOUNT. A later expiry is a renewal:
// it shows the renewal toast and leaves the selection alone. Returning an unchanged answer again
// gives false.
TEST_F(Account, RefreshNoticesPurchaseAndRenewal) {
    store.setData("meCache", QJsonDocument(meJson({})).toJson());
    ModelRun model(store, kToken);
    serveMe({});
    EXPECT_FALSE(run(model->refreshSubs()));

    serveMe({subJson("A", url("/sub/a"), future(30))});
    EXPECT_TRUE(run(model->refreshSubs()));
    EXPECT_EQ(model->toastText(), QStringLiteral("Подписка активирована — можно включать VPN"));
    EXPECT_EQ(model->selectedKey(), QStringLiteral("ACCOUNT"));
    EXPECT_TRUE(waitFor([&] { return model->servers().size() == 2; }));

    // The selection is cleared first, to show that a renewal does not select the account again.
    model->setSelectedKey(std::nullopt);
    serveMe({subJson("A", url("/sub/a"), future(60))});
    EXPECT_TRUE(run(model->refreshSubs()));
    EXPECT_EQ(model->toastText(), QStringLiteral("Подписка продлена"));
    EXPECT_EQ(model->selectedKey(), std::nullopt);
    EXPECT_FALSE(run(model->refreshSubs()));
}

// The purchase watch reloads the account repeatedly. The first block shows it stopping once a
// subscription appears. The second shows it stopping on its own after 20 minutes of model time
// with nothing bought.
TEST_F(Account, PurchaseWatchStopsOnChangeOrAfterTwentyMinutes) {
    store.setData("meCache", QJsonDocument(meJson({})).toJson());
    serveMe({});
    {
        ModelRun model(store, kToken, 100.0); // ticks every 50 ms, 20 minutes in 12 s
        model->watchPurchase();
        ASSERT_TRUE(waitFor([&] { return site.requestsTo("/api/auth/me").size() >= 3; }));
        serveMe({subJson("B", url("/sub/b"), future(30))});
        ASSERT_TRUE(waitFor([&] {
            return model->toastText() == QStringLiteral("Подписка активирована — можно включать VPN");
        }));
        QTest::qWait(100); // a tick already under way ends
        const auto seen = site.requestsTo("/api/auth/me").size();
        QTest::qWait(300);
        EXPECT_EQ(site.requestsTo("/api/auth/me").size(), seen);
    }
    // The first model changed the cache, so it is reset before the second watch.
    store.setData("meCache", QJsonDocument(meJson({})).toJson());
    serveMe({});
    ModelRun model(store, kToken, 1000.0); // 20 minutes in 1.2 s
    // The deadline is taken from the model clock before the watch starts. Waiting a further model
    // minute past it takes about 60 ms at 1000x.
    const QDateTime end = model->clock().now().addSecs(20 * 60);
    model->watchPurchase();
    ASSERT_TRUE(waitFor([&] { return model->clock().now() > end.addSecs(60); }));
    QTest::qWait(100);
    const auto seen = site.requestsTo("/api/auth/me").size();
    // More than three loads shows the watch really ran across the period before the silence below
    // is checked.
    EXPECT_GT(seen, 3u);
    QTest::qWait(200);
    EXPECT_EQ(site.requestsTo("/api/auth/me").size(), seen);
}

// Two additions inside the 1 s pause must give exactly one POST, carrying both sites in order. The
// dirty flag is set at once and cleared only after the upload succeeds. settingsSyncedAt takes the
// updatedAt of 7 from the POST answer.
TEST_F(Account, ListChangesUploadOnceAfterAPause) {
    ModelRun model(store, kToken, 10.0); // the 1-second pause takes 100 ms
    run(model->addSite(QStringLiteral("one.example")));
    run(model->addSite(QStringLiteral("two.example")));
    EXPECT_EQ(store.string("settingsDirty"), "true");
    ASSERT_TRUE(waitFor([&] { return store.string("settingsDirty") == "false"; }));
    QTest::qWait(200);
    const auto uploads = site.requestsTo("/api/app/settings");
    ASSERT_EQ(std::count_if(uploads.begin(), uploads.end(),
                            [](const SeenRequest &r) { return r.method == "POST"; }),
              1);
    const QJsonObject body = bodyOf(uploads.back());
    EXPECT_EQ(body.value("sites").toArray(), (QJsonArray{"one.example", "two.example"}));
    EXPECT_EQ(body.value("platform").toString(), "linux");
    EXPECT_EQ(store.string("settingsSyncedAt"), "7");

    // Only the chosen server changes: nothing to upload.
    run(model->chooseServer(QStringLiteral("S1")));
    EXPECT_EQ(store.string("settingsDirty"), "false");
}

// After a failed upload the lists stay dirty and settingsSyncedAt stays unset, so a later sync
// still uploads them.
TEST_F(Account, FailedUploadKeepsTheListsDirty) {
    site.on("POST", "/api/app/settings", jsonAnswer(500, {}));
    ModelRun model(store, kToken, 10.0); // the 1-second pause takes 100 ms
    run(model->addSite(QStringLiteral("one.example")));
    ASSERT_TRUE(waitFor([&] { return !site.requestsTo("/api/app/settings").empty(); }));
    QTest::qWait(100);
    EXPECT_EQ(store.string("settingsDirty"), "true");
    EXPECT_EQ(store.string("settingsSyncedAt"), "");
}

TEST_F(Account, AttachingAKeyReloadsTheAccount) {
    store.setData("meCache", QJsonDocument(meJson({})).toJson());
    ModelRun model(store, kToken);
    const QString key = QStringLiteral("QD-ABCD-EFGH-JK12");
    struct Case {
        const char *name;
        QJsonObject answer;
        int status;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"unknown key",
         {{"ok", false}, {"reason", "not_found"}},
         404,
         QStringLiteral("Такой ключ не найден.")},
        {"someone else's",
         {{"ok", false}, {"reason", "key_taken"}},
         409,
         QStringLiteral("Этот ключ уже привязан к другому аккаунту.")},
        {"too many tries",
         {{"reason", "rate_limited"}},
         429,
         QStringLiteral("Слишком много попыток. Подождите минуту.")},
        {"server failure", {}, 500, QStringLiteral("Что-то пошло не так. Попробуйте ещё раз.")},
    };
    serveMe({});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        site.on("POST", "/api/auth/attach", jsonAnswer(c.status, c.answer));
        EXPECT_EQ(run(model->addKey(key.toLower())), c.message);
        EXPECT_EQ(model->tab(), AppModel::Tab::Vpn);
    }
    EXPECT_TRUE(site.requestsTo("/api/auth/me").empty());

    site.on("POST", "/api/auth/attach", jsonAnswer(200, {{"ok", true}}));
    serveMe({subJson("A", url("/sub/a"), future(30))});
    EXPECT_EQ(run(model->addKey(key.toLower())), std::nullopt);
    EXPECT_EQ(bodyOf(site.requestsTo("/api/auth/attach").back()), (QJsonObject{{"key", key}}));
    EXPECT_EQ(site.requestsTo("/api/auth/me").size(), 1u);
    ASSERT_EQ(model->realSubs().size(), 1);
    EXPECT_EQ(model->tab(), AppModel::Tab::Subs);
    EXPECT_EQ(model->toastText(), QStringLiteral("Подписка перенесена в аккаунт"));
}

// An empty or "0" synced time counts as a first sync. Local and remote lists are then merged,
// local items first, and uploaded only if the merge differs from the remote copy. Otherwise a
// remote copy with a newer updatedAt replaces the local lists, and an equal one changes nothing.
// The time is kept as the text sent, e.g. 1712345678901.5 is not rounded.
TEST_F(Account, SyncMergesFirstThenFollowsNewerCopies) {
    struct Case {
        const char *name;
        QString syncedAt;
        QStringList localSites, localApps;
        QJsonObject remote;
        QStringList sites, apps;
        bool uploads;
        QString syncedAfter;
    };
    const Case cases[] = {
        {"first sync merges and uploads",
         "",
         {"local.example"},
         {"steam"},
         remoteJson({"remote.example"}, QStringList{"qbittorrent"}, 5),
         {"local.example", "remote.example"},
         {"steam", "qbittorrent"},
         true,
         "7"},
        {"first sync with everything remote",
         "0",
         {"a.example"},
         {},
         remoteJson({"b.example", "a.example"}, QStringList{}, 5),
         {"a.example", "b.example"},
         {},
         false,
         "5"},
        {"newer remote replaces",
         "3",
         {"a.example"},
         {"steam"},
         remoteJson({"b.example"}, QStringList{"x"}, 5),
         {"b.example"},
         {"x"},
         false,
         "5"},
        {"newer remote without apps keeps local apps",
         "3",
         {"a.example"},
         {"steam"},
         remoteJson({"b.example"}, std::nullopt, 5),
         {"b.example"},
         {"steam"},
         false,
         "5"},
        {"equal remote changes nothing",
         "5",
         {"a.example"},
         {},
         remoteJson({"b.example"}, QStringList{}, 5),
         {"a.example"},
         {},
         false,
         "5"},
        {"a time with a fraction is kept as sent",
         "3",
         {"a.example"},
         {},
         remoteJson({"b.example"}, QStringList{}, 1712345678901.5),
         {"b.example"},
         {},
         false,
         "1712345678901.5"},
        {"the same fractional time changes nothing",
         "1712345678901.5",
         {"a.example"},
         {},
         remoteJson({"b.example"}, QStringList{}, 1712345678901.5),
         {"a.example"},
         {},
         false,
         "1712345678901.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh backend and store per case, so request counts start at zero.
        FakeBackend web;
        setWebOrigin(web.origin());
        web.on("GET", "/api/app/settings", jsonAnswer(200, c.remote));
        web.on("POST", "/api/app/settings", jsonAnswer(200, remoteJson({}, std::nullopt, 7)));
        MemoryStore local;
        // Settings takes excluded apps, then direct sites, then the chosen server.
        Settings{c.localApps, c.localSites, std::nullopt}.save(local);
        local.setString("settingsSyncedAt", c.syncedAt);
        ModelRun model(local, kToken, 10.0);
        run(model->syncSettings());
        EXPECT_EQ(model->settings().directSites, c.sites);
        EXPECT_EQ(model->settings().excludedApps, c.apps);
        // One GET, plus one POST in the cases that upload.
        EXPECT_EQ(web.requestsTo("/api/app/settings").size(), c.uploads ? 2u : 1u);
        EXPECT_EQ(local.string("settingsSyncedAt"), c.syncedAfter);
        QTest::qWait(150); // an applied copy is not uploaded back
        EXPECT_EQ(web.requestsTo("/api/app/settings").size(), c.uploads ? 2u : 1u);
        run(model->syncSettings()); // within 30 s: no second download
        EXPECT_EQ(web.requestsTo("/api/app/settings").size(), c.uploads ? 2u : 1u);
    }
}

// A synced time of "5" makes this not a first sync. 30,300 ms of model time takes about 3.03 s at
// 10x, a small margin past the 30 s limit.
TEST_F(Account, AccountCopyIsDownloadedAgainOnceThirtySecondsHavePassed) {
    store.setString("settingsSyncedAt", "5");
    ModelRun model(store, kToken, 10.0); // 30 s take 3 s
    const QDateTime first = model->clock().now();
    run(model->syncSettings());
    ASSERT_EQ(site.requestsTo("/api/app/settings").size(), 1u);
    ASSERT_TRUE(waitFor([&] { return first.msecsTo(model->clock().now()) >= 30'300; }));
    run(model->syncSettings());
    EXPECT_EQ(site.requestsTo("/api/app/settings").size(), 2u);
}

// Dirty local lists beat a remote copy even when its updatedAt of 50 is newer than the synced 3.
// The local list is kept and uploaded as the second request, and the dirty flag is cleared.
TEST_F(Account, DirtyListsWinOverTheAccountCopy) {
    site.on("GET", "/api/app/settings", jsonAnswer(200, remoteJson({"remote.example"}, QStringList{}, 50)));
    Settings{{}, {"mine.example"}, std::nullopt}.save(store);
    store.setString("settingsDirty", "true");
    store.setString("settingsSyncedAt", "3");
    ModelRun model(store, kToken);
    run(model->syncSettings());
    EXPECT_EQ(model->settings().directSites, QStringList{"mine.example"});
    const auto seen = site.requestsTo("/api/app/settings");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(bodyOf(seen[1]).value("sites").toArray(), QJsonArray{"mine.example"});
    EXPECT_EQ(store.string("settingsDirty"), "false");
}

} // namespace
