// Which subscription is current, its server list and latencies, the server choice, and adding or
// deleting the subscription kept on this computer.

#include "app_model.h"

#include "core/format.h"
#include "core/subscription.h"
#include "net/api.h"
#include "net/probes.h"
#include "net/subscription_fetch.h"

#include <QUrl>

#include <algorithm>
#include <limits>

namespace tessaro {
namespace {

const QString kAccount = QStringLiteral("ACCOUNT");
const QString kLocalPrefix = QStringLiteral("LOCAL:");
const QString kSomethingWrong = QStringLiteral("Что-то пошло не так. Попробуйте ещё раз.");

// Turns a failed fetch into the message shown when adding a subscription. An empty result that has
// a description uses the error's own message; one without a description falls through to the
// generic no-servers text.
QString addFailure(const SubError &e) {
    switch (e.kind) {
    case SubError::Kind::http:
        return QStringLiteral("Сервер подписки ответил ошибкой %1. Проверьте ссылку.").arg(e.status);
    case SubError::Kind::network:
        return e.addMessage();
    case SubError::Kind::blocked:
        return QStringLiteral("Сервер подписки отказал в доступе.");
    case SubError::Kind::tooLarge:
        return e.userMessage();
    case SubError::Kind::empty:
        if (!e.description.isEmpty()) return e.userMessage();
        break;
    }
    return QStringLiteral("По этой ссылке нет серверов. Проверьте её.");
}

} // namespace

// ---- derived values ----

bool AppModel::isValid(const Sub &sub) const {
    // A subscription is valid when it is not blocked and either has no expiry or expires after
    // now; expiresAt is compared with clock_.nowMs() in milliseconds.
    return !sub.blocked && (!sub.expiresAt || *sub.expiresAt > double(clock_.nowMs()));
}

// Prefers the valid subscriptions but falls back to all of them, so an account whose subscriptions
// have all expired still has one to show. Within the pool the latest expiry wins, and no expiry
// counts as infinite. stable_sort keeps the account's order on ties, so of two subscriptions
// without expiry the first one listed is picked.
std::optional<Sub> AppModel::accountSub() const {
    QList<Sub> pool;
    for (const auto &s : realSubs_)
        if (isValid(s)) pool << s;
    if (pool.isEmpty()) pool = realSubs_;
    if (pool.isEmpty()) return std::nullopt;
    const auto expiry = [](const Sub &s) {
        return s.expiresAt.value_or(std::numeric_limits<double>::infinity());
    };
    std::stable_sort(pool.begin(), pool.end(),
                     [&](const Sub &a, const Sub &b) { return expiry(a) > expiry(b); });
    return pool.first();
}

// Only the last stored local subscription is presented. Its key is the LOCAL: prefix plus its id,
// and it is built as not blocked and with no expiry.
std::optional<Sub> AppModel::localSub() const {
    if (localSubs_.isEmpty()) return std::nullopt;
    const LocalSub &l = localSubs_.last();
    return Sub{kLocalPrefix + l.id, l.source, std::nullopt, false, l.name, true};
}

// The local subscription is current when there is no valid account subscription or when the
// selected key is a local one. Otherwise a valid account subscription is current, and with neither
// there is none; an invalid account subscription is never current.
std::optional<Sub> AppModel::currentSub() const {
    const auto local = localSub();
    const auto account = accountSub();
    if (local &&
        (!account || !isValid(*account) || selectedKey_.value_or(QString()).startsWith(kLocalPrefix)))
        return local;
    if (account && isValid(*account)) return account;
    return std::nullopt;
}

QList<Sub> AppModel::subs() const {
    QList<Sub> list;
    if (auto a = accountSub()) list << *a;
    if (auto l = localSub()) list << *l;
    return list;
}

// Switching needs both a local subscription and a valid account subscription; with only one of
// them, currentSub has nothing to choose between.
bool AppModel::canSwitchSub() const {
    const auto account = accountSub();
    return localSub() && account && isValid(*account);
}

// Falls back to the first server when no server is saved or the saved name is no longer in the
// list.
ServerPtr AppModel::chosenServer() const {
    if (servers_.isEmpty()) return nullptr;
    if (settings_.server) {
        const auto it = std::find_if(servers_.begin(), servers_.end(),
                                     [&](const ServerPtr &s) { return s->name == *settings_.server; });
        if (it != servers_.end()) return *it;
    }
    return servers_.first();
}

// ---- the server list ----

void AppModel::loadServers(bool force) {
    const auto sub = currentSub();
    // Nothing loads without a current subscription or while the VPN is connecting.
    if (!sub || vpnState_ == VpnState::Connecting) return;
    if (isDemo_) { // the samples stand for every list
        setServers(demoServers_);
        return;
    }
    // serversFor_ records the source the list was loaded for, so an unforced call for the same
    // source does nothing. A forced call also empties the shown list at once.
    if (!force && serversFor_ == sub->sub) return;
    serversFor_ = sub->sub;
    assign(serversFailed_, false, &AppModel::serversFailedChanged);
    if (force) setServers({});
    // self and the source are passed as arguments, so they are copied into the coroutine frame; a
    // lambda's captures would not outlive the lambda object.
    spawn([](AppModel *self, QString source) -> QCoro::Task<> {
        auto fetched = co_await self->held(fetchSubscription(source, self->store_));
        if (self->serversFor_ != source) co_return; // another subscription was chosen meanwhile
        if (!fetched) {
            self->assign(self->serversFailed_, true, &AppModel::serversFailedChanged);
            self->assign(self->serversNote_, QString(), &AppModel::serversNoteChanged);
            // Clearing the recorded source lets the next unforced loadServers retry this
            // subscription.
            self->serversFor_.clear();
            self->setServers({});
            co_return;
        }
        self->keepSubInfo(source, fetched->info);
        self->assign(self->serversNote_, fetched->note, &AppModel::serversNoteChanged);
        self->setServers(std::move(fetched->servers));
        // Latencies are measured only after a successful fetch, and against the list that was just
        // set.
        co_await self->measurePing();
    }(this, sub->sub));
}

// The local subscription keeps the latest of what its server says about it; the account's
// subscriptions have the account for that.
void AppModel::keepSubInfo(const QString &source, const SubInfo &info) {
    // Writes only when the info is non-empty, the last local subscription has the same source, and
    // its stored info differs; then it updates the list and saves it.
    if (info.isEmpty() || localSubs_.isEmpty() || localSubs_.last().source != source ||
        localSubs_.last().info == info)
        return;
    QList<LocalSub> subs = localSubs_;
    subs.last().info = info;
    setLocalSubs(subs);
    LocalSub::save(store_, localSubs_);
}

QCoro::Task<> AppModel::measurePing() {
    if (isDemo_) co_return; // the sample latencies stay
    assign(pingDone_, false, &AppModel::pingDoneChanged);
    // The list is copied before the await, so results still match servers by index if servers_ is
    // replaced meanwhile. The loop stops at the shorter of the two lists, and a server without a
    // result gets no entry.
    const ServerList snapshot = servers_;
    const auto results = co_await held(pingServers(snapshot));
    QHash<QString, int> pings;
    for (qsizetype i = 0; i < snapshot.size() && i < results.size(); ++i)
        if (results[i]) pings.insert(snapshot[i]->name, *results[i]);
    // The new map replaces the old one whole, so a server that did not answer this time loses any
    // earlier latency.
    assign(pings_, pings, &AppModel::pingsChanged);
    assign(pingDone_, true, &AppModel::pingDoneChanged);
}

QCoro::Task<> AppModel::chooseServer(QString name) {
    // Choosing the saved server again does nothing, so no reconnect follows.
    if (settings_.server == name) co_return;
    Settings next = settings_;
    next.server = name;
    setSettings(next);
    co_await reconnectIfOn();
}

QCoro::Task<> AppModel::selectSub(QString key) {
    if (const auto current = currentSub(); current && current->key == key) co_return;
    // Any non-local key is stored as the account marker, because accountSub picks the account's
    // subscription itself. The list is cleared and serversFor_ reset, so loadServers fetches for
    // the new current subscription.
    setSelectedKey(key.startsWith(kLocalPrefix) ? key : kAccount);
    serversFor_.clear();
    setServers({});
    loadServers(false);
    co_await reconnectIfOn();
}

// ---- adding and deleting ----

QCoro::Task<std::optional<QString>> AppModel::addKey(QString text) {
    const auto input = parseKeyInput(text);
    if (!input) co_return QString::fromUtf8(kNotAKeyMessage);
    if (isDemo_) co_return QString::fromUtf8(kDemoOffline);

    // An account key is attached to the signed-in account and the account is reloaded. It needs a
    // sign-in and never becomes a local subscription.
    if (input->kind == KeyInput::Kind::accountKey) {
        if (!me_) co_return QString::fromUtf8(kSignInToAttachKey);
        if (const auto failed = co_await held(API::attachKey(input->value))) co_return failed->text();
        co_await loadMe(0);
        setTab(Tab::Subs);
        toast(QStringLiteral("Подписка перенесена в аккаунт"));
        co_return std::nullopt;
    }

    QString source, host;
    if (input->kind == KeyInput::Kind::subscriptionUrl) {
        source = input->value;
        host = QUrl(input->value).host();
    } else {
        // Any other input is a set of links, stored under a links: prefix so that its source
        // differs from any URL.
        source = QStringLiteral("links:") + input->value;
    }
    // The input is compared only with the stored local subscription, not with the account's
    // subscriptions.
    if (const auto local = localSub(); local && local->sub == source)
        co_return QString::fromUtf8(kAlreadyAdded);

    const auto fetched = co_await held(fetchSubscription(source, store_));
    if (!fetched) co_return addFailure(fetched.error());

    // The title the subscription gives itself, else one made from where it came from.
    QString name = fetched->info.title;
    const qsizetype n = fetched->servers.size();
    // With no title and two or more servers, the name is built from the URL host, or from vless
    // for links with a scheme, or JSON otherwise, followed by the count: a host example.com with 5
    // servers gives "example.com · 5" and the word form plural picks for 5. A single server lends
    // its own name.
    if (name.isEmpty() && n >= 2) {
        const QString base = !host.isEmpty()                         ? host
                             : source.contains(QLatin1String("://")) ? QStringLiteral("vless")
                                                                     : QStringLiteral("JSON");
        name = QStringLiteral("%1 · %2 %3").arg(base).arg(n).arg(plural(n, "сервер", "сервера", "серверов"));
    } else if (name.isEmpty()) {
        name = fetched->servers.first()->name;
    }
    const qint64 now = clock_.nowMs();
    // The id is the current time in milliseconds written in base 36; the same time is stored as
    // the creation time.
    const QString id = QString::number(now, 36);

    // A connected local subscription is disconnected first, because the new one replaces it rather
    // than sitting beside it.
    if (const auto current = currentSub();
        current && current->local.value_or(false) && vpnState_ == VpnState::On)
        co_await disconnect();
    // setLocalSubs keeps only the new subscription. It is then saved and selected, and serversFor_
    // is cleared so its servers load.
    setLocalSubs({LocalSub{id, name, source, double(now), fetched->info}});
    LocalSub::save(store_, localSubs_);
    setSelectedKey(kLocalPrefix + id);
    serversFor_.clear();
    loadServers(false);
    toast(QStringLiteral("Подписка добавлена"));
    co_return std::nullopt;
}

QCoro::Task<> AppModel::deleteLocal(QString id) {
    // The id only decides whether to disconnect; setLocalSubs({}) then drops every stored local
    // subscription.
    if (const auto current = currentSub();
        current && current->key == kLocalPrefix + id && vpnState_ == VpnState::On)
        co_await disconnect();
    setLocalSubs({});
    LocalSub::save(store_, localSubs_);
    toast(QStringLiteral("Подписка удалена"));
}

} // namespace tessaro
