// The account: sign-in through the browser, loading and refreshing it, signing out, and keeping the
// split-tunnel lists in step with the account's copy.

#include "app_model.h"

#include "core/json_util.h"
#include "keys.h"

#include "net/api.h"
#include "net/web_origin.h"
#include "platform/secret_store.h"

#include <QJsonDocument>
#include <QLocale>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace tessaro {

using namespace std::chrono_literals;

namespace {

// Sign-in polls every 2 s and gives up 10 minutes after polling began; a purchase is watched for
// 20 minutes, checked every 5 s.
constexpr auto kPollInterval = 2s;
constexpr auto kLinkLifetime = 600s;
constexpr auto kPurchaseWatch = 1200s;
constexpr auto kPurchaseTick = 5s;
// List edits upload after a 1 s pause; pulls of the account's copy are at least 30 s apart.
constexpr auto kUploadPause = 1s;
constexpr auto kPullGap = 30s;

const QString kCodeExpired = QStringLiteral("Код устарел — нажмите «Войти через сайт» ещё раз");

// The server's time stamp as it sent it: rounding could put the copy's time before or after its own.
QString stampText(double updatedAt) {
    // FloatingPointShortest prints the fewest digits that read back as the same double, so the
    // stored stamp compares exactly with the server's later ones.
    return QString::number(updatedAt, 'f', QLocale::FloatingPointShortest);
}

// Keeps first-seen order and drops repeats within either list: [a, b] and [b, c, c] give [a, b,
// c].
QStringList uniqueJoined(const QStringList &first, const QStringList &second) {
    QStringList out;
    for (const auto &list : {first, second})
        for (const auto &item : list)
            if (!out.contains(item)) out << item;
    return out;
}

} // namespace

// Doubles from 2 s: attempts 0 to 4 wait 2, 4, 8, 16 and 32 s, and attempt 5 onward waits 60 s.
std::chrono::seconds accountRetryDelay(int attempt) {
    return attempt >= 5 ? 60s : std::chrono::seconds(2 << attempt);
}

// Each sub becomes key:expiry:blocked, expiry rounded to a whole number and 0 when absent, e.g.
// "k1:1700000000:false"; sorting makes the signature ignore the list's order.
QString subsSignature(const QList<Sub> &subs) {
    QStringList parts;
    for (const auto &s : subs)
        parts << QStringLiteral("%1:%2:%3")
                     .arg(s.key, QString::number(s.expiresAt.value_or(0), 'f', 0),
                          s.blocked ? QStringLiteral("true") : QStringLiteral("false"));
    parts.sort();
    return parts.join(u'|');
}

QCoro::Task<> AppModel::storeToken(std::optional<QString> token) {
    // The token is set in memory and for API requests before the store write is awaited, so
    // requests made meanwhile already carry it.
    token_ = token;
    API::setToken(token);
    if (token)
        co_await held(secretStore().write(QString::fromLatin1(kTokenKey), *token));
    else
        co_await held(secretStore().remove(QString::fromLatin1(kTokenKey)));
}

// ---- sign-in ----

QCoro::Task<std::optional<QString>> AppModel::startLink(bool registering, bool google) {
    // Returns an error text to show, or nothing when the link is open and being polled.
    if (isDemo_) co_return QString::fromUtf8(kDemoOffline);
    const auto start = co_await held(API::linkStart());
    if (!start) co_return start.error().text();
    setLink(*start);
    // Both flags are set before linkURL reads them.
    assign(linkRegister_, registering, &AppModel::linkRegisterChanged);
    assign(linkGoogle_, google, &AppModel::linkGoogleChanged);
    openLink(linkURL(*start));
    pollLink(*start);
    co_return std::nullopt;
}

QString AppModel::linkURL(const LinkStart &start) const {
    if (linkGoogle_) {
        // For code ab-1 the next value encodes to %2Flk%3Flink%3Dab%2D1, since the hyphen is
        // escaped too.
        const QString next = QStringLiteral("/lk?link=") + start.code;
        // Everything but ASCII letters and digits is escaped.
        const QByteArray encoded = next.toUtf8().toPercentEncoding(QByteArray(), "-._~");
        return webOrigin() + QStringLiteral("/api/auth/google?next=") + QString::fromLatin1(encoded);
    }
    return linkRegister_ ? start.url + QStringLiteral("&tab=register") : start.url;
}

void AppModel::pollLink(LinkStart start) {
    // Each poll loop keeps the generation it started with; a later pollLink or authBack increments
    // the counter, and the old loop quits at its next check.
    const quint64 generation = ++linkGeneration_;
    spawn([](AppModel *self, LinkStart start, quint64 generation) -> QCoro::Task<> {
        const QDateTime began = self->clock_.now();
        const auto cancelled = [&] { return generation != self->linkGeneration_; };
        for (;;) {
            if (cancelled()) co_return;
            co_await self->sleep(kPollInterval);
            if (cancelled()) co_return;
            if (began.msecsTo(self->clock_.now()) > std::chrono::milliseconds(kLinkLifetime).count()) {
                self->setLink(std::nullopt);
                self->toast(kCodeExpired);
                co_return;
            }
            const auto poll = co_await self->held(API::linkPoll(start.secret));
            // A failed poll waits for the next interval; a loop cancelled during the request exits
            // at the top of the loop.
            if (!poll || cancelled()) continue;
            if (poll->status == QLatin1String("done") && poll->token) {
                // The token is stored before loadMe so its request is authorised, and loadMe
                // finishes before completeSignIn checks the account.
                co_await self->storeToken(*poll->token);
                self->setGuest(false);
                self->setLink(std::nullopt);
                self->setOnboarding(false);
                co_await self->loadMe(0);
                co_await self->completeSignIn();
                co_return;
            }
            if (poll->status == QLatin1String("expired")) {
                self->setLink(std::nullopt);
                self->toast(kCodeExpired);
                co_return;
            }
        }
    }(this, std::move(start), generation));
}

QCoro::Task<> AppModel::completeSignIn() {
    if (const auto account = accountSub(); account && isValid(*account)) {
        // The VPN state is read before the selection changes, and reconnectIfOn runs only when the
        // tunnel was on.
        const VpnState was = vpnState_;
        setSelectedKey(QStringLiteral("ACCOUNT"));
        serversFor_.clear();
        setServers({});
        loadServers(false);
        if (was == VpnState::On) co_await reconnectIfOn();
    }
    toast(QStringLiteral("Вход выполнен"));
}

void AppModel::authBack() {
    ++linkGeneration_;
    setLink(std::nullopt);
    if (authFromHome_)
        setOnboarding(false);
    else
        setIntroStep(2);
}

// ---- the account ----

QCoro::Task<> AppModel::loadMe(int attempt) {
    const auto me = co_await held(API::me());
    if (me) {
        setMe(*me);
        setRealSubs(me->subs);
        store_.setData(QString::fromLatin1(keys::meCache), jsonBytes(me->toJson()));
        loadServers(false);
        spawn(syncSettings());
        co_return;
    }
    // A 401 means the token is refused: the token, the cached account and the subscriptions are
    // dropped, and no retry follows.
    if (me.error().status == 401) {
        co_await storeToken(std::nullopt);
        store_.remove(QString::fromLatin1(keys::meCache));
        setMe(std::nullopt);
        setRealSubs({});
        co_return;
    }
    // Other failures retry with accountRetryDelay's backoff; token and shutdown are checked again
    // after the sleep, since sign-out or quitting may come during it.
    if (!token_ || stopping_) co_return;
    co_await sleep(accountRetryDelay(attempt));
    if (!token_ || stopping_) co_return;
    co_await loadMe(attempt + 1);
}

QCoro::Task<> AppModel::logout() {
    if (vpnState_ == VpnState::On) co_await disconnect();
    if (!isDemo_) co_await held(API::logout());
    token_.reset();
    store_.remove(QString::fromLatin1(keys::meCache));
    setMe(std::nullopt);
    setRealSubs({});
    setServers({});
    serversFor_.clear();
    toast(QStringLiteral("Вы вышли из аккаунта"));
}

QCoro::Task<bool> AppModel::refreshSubs() {
    if (!token_ || !me_) co_return false;
    const auto me = co_await held(API::me());
    if (!me) co_return false;
    // An unchanged signature returns false without touching the model, which also keeps the
    // purchase watch running.
    if (subsSignature(me->subs) == subsSignature(realSubs_)) co_return false;
    QSet<QString> oldKeys;
    for (const auto &s : realSubs_)
        oldKeys.insert(s.key);
    setMe(*me);
    setRealSubs(me->subs);
    std::optional<Sub> added;
    // With no earlier subscriptions the first one counts as added, otherwise the first with an
    // unseen key; when no key is new, the change is announced as an extension.
    if (oldKeys.isEmpty()) {
        if (!me->subs.isEmpty()) added = me->subs.first();
    } else {
        const auto it = std::find_if(me->subs.begin(), me->subs.end(),
                                     [&](const Sub &s) { return !oldKeys.contains(s.key); });
        if (it != me->subs.end()) added = *it;
    }
    if (added) {
        setSelectedKey(QStringLiteral("ACCOUNT"));
        toast(QStringLiteral("Подписка активирована — можно включать VPN"));
    } else {
        toast(QStringLiteral("Подписка продлена"));
    }
    serversFor_.clear();
    loadServers(false);
    co_return true;
}

QCoro::Task<> AppModel::buy(QString plan) {
    if (!me_) {
        setModal(ModalSheet{Modal::AskAccount, {}});
        co_return;
    }
    if (isDemo_) { // demonstration scenes never reach the website
        openLink(QString());
        co_return;
    }
    openLink(co_await held(API::webURL(QStringLiteral("/plans/") + plan)));
    watchPurchase();
}

void AppModel::watchPurchase() {
    // Each call moves the deadline to 20 minutes from now; only the first starts the 5 s timer.
    purchaseUntil_ = clock_.now().addMSecs(std::chrono::milliseconds(kPurchaseWatch).count());
    if (purchaseTimer_) return;
    purchaseTimer_ = repeat(kPurchaseTick, [this] {
        spawn([](AppModel *self) -> QCoro::Task<> {
            if (!self->purchaseTimer_) co_return;
            // The timer is deleted once the deadline passes or refreshSubs reports a change.
            if (self->clock_.now() > self->purchaseUntil_) {
                delete self->purchaseTimer_.data();
                co_return;
            }
            if (co_await self->refreshSubs()) delete self->purchaseTimer_.data();
        }(this));
    });
}

// ---- the lists and their sync ----

void AppModel::setSettings(Settings settings) {
    // Observers hear of a change only when the value differs, but settingsAssigned runs either way
    // so the settings are saved.
    const Settings old = std::exchange(settings_, std::move(settings));
    if (old != settings_) emit settingsChanged();
    settingsAssigned(old);
}

void AppModel::settingsAssigned(const Settings &old) {
    if (isDemo_) return;
    settings_.save(store_);
    // A copy pulled from the account is saved but not uploaded back; a change to the server alone
    // neither marks the lists dirty nor uploads.
    if (applyingRemote_) return;
    if (settings_.excludedApps == old.excludedApps && settings_.directSites == old.directSites) return;
    // The stored dirty flag outlasts a restart, so a later syncSettings pushes the local lists
    // instead of taking the account's.
    storeBool(keys::settingsDirty, true);
    spawn(uploadAfterPause(++pushGeneration_));
}

QCoro::Task<> AppModel::uploadAfterPause(quint64 generation) {
    // Each edit bumps pushGeneration_, so only the last edit within the pause uploads.
    co_await sleep(kUploadPause);
    if (generation != pushGeneration_ || stopping_) co_return;
    co_await pushSettings();
}

QCoro::Task<> AppModel::pushSettings() {
    if (!token_) co_return;
    const auto saved = co_await held(API::saveAppSettings(settings_.directSites, settings_.excludedApps));
    // On failure the dirty flag stays set and the sync stamp unchanged.
    if (!saved) co_return;
    store_.setString(QString::fromLatin1(keys::settingsSyncedAt), stampText(saved->updatedAt));
    storeBool(keys::settingsDirty, false);
}

QCoro::Task<> AppModel::syncSettings() {
    if (isDemo_ || !token_) co_return;
    const QDateTime now = clock_.now();
    // The pull time is recorded before the request, so a call made while one is in flight returns
    // early.
    if (lastSettingsPull_.msecsTo(now) <= std::chrono::milliseconds(kPullGap).count()) co_return;
    lastSettingsPull_ = now;
    const auto body = co_await held(API::request(QStringLiteral("/api/app/settings"), QStringLiteral("GET")));
    if (!body) co_return;
    const RemoteSettings remote = API::remote(*body);
    if (storedBool(keys::settingsDirty)) {
        co_await pushSettings();
        co_return;
    }
    const double syncedAt = storedDouble(keys::settingsSyncedAt);
    // Never synced: both copies are merged; if the account already held every merged item and has
    // a stamp, that stamp is adopted, otherwise the merge is pushed. Local sites [a] and remote
    // [b] merge to [a, b], longer than the remote's one, so they upload.
    if (syncedAt == 0) {
        const QStringList remoteApps = remote.apps.value_or(QStringList());
        const QStringList sites = uniqueJoined(settings_.directSites, remote.sites);
        const QStringList apps = uniqueJoined(settings_.excludedApps, remoteApps);
        if (sites != settings_.directSites || apps != settings_.excludedApps) applyRemote(sites, apps);
        if (remote.updatedAt != 0 && sites.size() == remote.sites.size() &&
            apps.size() == remoteApps.size()) {
            store_.setString(QString::fromLatin1(keys::settingsSyncedAt), stampText(remote.updatedAt));
            co_return;
        }
        co_await pushSettings();
        co_return;
    }
    // Synced before: a newer account copy replaces the lists, keeping the local apps when it
    // carries none.
    if (syncedAt < remote.updatedAt) {
        applyRemote(remote.sites, remote.apps.value_or(settings_.excludedApps));
        store_.setString(QString::fromLatin1(keys::settingsSyncedAt), stampText(remote.updatedAt));
    }
}

void AppModel::applyRemote(QStringList sites, QStringList apps) {
    // The flag stops settingsAssigned from marking dirty and uploading during this assignment; the
    // selected server carries over unchanged.
    applyingRemote_ = true;
    setSettings(Settings{std::move(apps), std::move(sites), settings_.server});
    applyingRemote_ = false;
}

} // namespace tessaro
