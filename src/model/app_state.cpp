// Fields, persistence, start-up, toasts and the Telegram and autostart switches.

#include "app_model.h"
#include "enum_names.h"
#include "keys.h"
#include "volatile_store.h"

#include "helper/core_sources.h"
#include "helper/helper.h"
#include "helper/open_link.h"
#include "net/api.h"
#include "platform/paths.h"
#include "platform/secret_store.h"
#include "telegram/autostart.h"
#include "telegram/tg_proxy.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

namespace tessaro {

using namespace std::chrono_literals;

// Joined to the user runtime directory by appSocketName to form the local socket that appIsRunning
// probes.
const char *const kAppId = "pro.tessaro.mac";

namespace {

// How long a toast stays, in model time; toast() converts it with clock_.real, so at speed 2 the
// text clears after 1300 ms on the wall clock.
constexpr auto kToastShown = 2600ms;
constexpr auto kFirstUpdateCheck = 3s;
constexpr auto kUpdateInterval = std::chrono::hours(6);
// becameActive refreshes only when more than this much model time has passed since its previous
// refresh.
constexpr auto kFocusRefreshGap = 10s;
constexpr int kStopTimeoutSeconds = 8;

// The epoch in UTC marks "never": measured from it, any current time is decades away, so every gap
// check passes on its first run.
QDateTime distantPast() {
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

} // namespace

QString appSocketName() {
    const QString runtime = paths::userRuntimeDir();
    return runtime.isEmpty() ? QString() : runtime + QLatin1Char('/') + QLatin1String(kAppId);
}

// True only if a listening instance accepts the connection within 500 ms; abort then drops the
// connection without waiting for a graceful close.
bool appIsRunning() {
    QLocalSocket socket;
    socket.connectToServer(appSocketName());
    const bool up = socket.waitForConnected(500);
    socket.abort();
    return up;
}

// In a demonstration store_ is a reference to the in-memory VolatileStore owned by demoStore_, so
// demoStore_ must already be built when store_ binds; otherwise store_ refers to the store passed
// in the options.
AppModel::AppModel(Options options, QObject *parent)
    : QObject(parent)
    , options_(std::move(options))
    , clock_(options_.clockSpeed)
    , isDemo_(options_.arguments.contains(QStringLiteral("--demo")))
    , demoStore_(isDemo_ ? std::make_unique<VolatileStore>() : nullptr)
    , store_(isDemo_ ? *demoStore_ : *options_.store)
    , programs_(new ProgramCatalog(this)) {
    // A demonstration run is signed out: nothing it does may reach the account.
    if (!isDemo_) token_ = options_.token;
    // Runs in a demonstration too, where token_ stays empty, so API calls go out signed out.
    API::setToken(token_);
    // Onboarding shows only when there is no token and the user has not earlier chosen to go on as
    // a guest.
    onboarding_ = !token_ && !storedBool(keys::guest);
    if (token_) {
        // A profile cached by an earlier run gives me_ and the real subscriptions a value before
        // any network call answers.
        if (auto bytes = store_.data(QString::fromLatin1(keys::meCache)))
            me_ = Me::fromJson(QJsonDocument::fromJson(*bytes).object());
        if (me_) realSubs_ = me_->subs;
    }
    localSubs_ = LocalSub::load(store_);
    if (const QString key = store_.string(QString::fromLatin1(keys::selectedSub)); !key.isEmpty())
        selectedKey_ = key;
    connectedAt_ = clock_.now();
    settings_ = Settings::load(store_);
    lastSettingsPull_ = distantPast();
    lowPower_ = storedBool(keys::lowPower);
    blockWithoutVpn_ = storedBool(keys::blockWithoutVpn);
    theme_ = enumFromName<ThemeChoice>(store_.string(QString::fromLatin1(keys::theme)))
                 .value_or(ThemeChoice::Dark);
    // A demonstration keeps the Telegram proxy settings in memory, so toggling the switch there
    // leaves the saved file untouched.
    tg_ = std::make_unique<TgProxy>(isDemo_ ? TgProxy::Keeping::memory : TgProxy::Keeping::file);
    autostartOn_ = Autostart::isOn();
    view_ = enumFromName<WinView>(store_.string(QString::fromLatin1(keys::view))).value_or(WinView::Full);
    sheetChanged_ = distantPast();
    purchaseUntil_ = distantPast();
    lastFocusCheck_ = distantPast();

    tgOn_ = tg_->config.enabled;
    // The callback holds a QPointer, so a call after the model is destroyed does nothing.
    tg_->onChange = [self = QPointer(this)](bool on) {
        if (self) self->setTgOn(on);
    };

    // Derived values follow the fields they are computed from.
    for (auto signal : {&AppModel::meChanged, &AppModel::realSubsChanged, &AppModel::localSubsChanged,
                        &AppModel::selectedKeyChanged})
        QObject::connect(this, signal, this, &AppModel::subsChanged);
    // The chosen server depends on both the settings and the server list, so a change to either is
    // re-announced as chosenServerChanged.
    QObject::connect(this, &AppModel::settingsChanged, this, &AppModel::chosenServerChanged);
    QObject::connect(this, &AppModel::serversChanged, this, &AppModel::chosenServerChanged);
}

AppModel::~AppModel() = default;

QCoro::Task<std::optional<QString>> AppModel::storedToken() {
    const SecretRead read = co_await secretStore().read(QString::fromLatin1(kTokenKey));
    if (!read) {
        // Signed out for this run only: the stored token stays where it is for the next one.
        qWarning("tessaro: the keyring could not be read; continuing without the account");
        co_return std::nullopt;
    }
    auto token = *read;
    // An empty stored token is treated as no token, so callers only have to test for presence.
    if (token && token->isEmpty()) token.reset();
    co_return token;
}

// ---- small helpers ----

void AppModel::spawn(QCoro::Task<> task) {
    // pending_ goes up before the task starts and down only when it finishes normally; a task
    // ending in ModelGone is never subtracted.
    ++pending_;
    // self and task are parameters of the coroutine lambda, not captures: parameters are copied
    // into the coroutine frame, while the temporary lambda object and its captures die at the end
    // of this expression, after the first suspension.
    [](AppModel *self, QCoro::Task<> task) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const ModelGone &) {
            co_return; // the model, and its count, are gone
        }
        --self->pending_;
    }(this, std::move(task));
}

// The timer is parented to the model and dies with it; its interval is the model-time interval
// converted to wall time, and callers delete the returned timer to stop it.
QTimer *AppModel::repeat(std::chrono::milliseconds interval, std::function<void()> tick) {
    auto *timer = new QTimer(this);
    timer->setInterval(clock_.real(interval));
    QObject::connect(timer, &QTimer::timeout, this, std::move(tick));
    timer->start();
    return timer;
}

bool AppModel::storedBool(const char *key) const {
    // Only the exact text "true" counts; a missing key or any other text reads as false.
    return store_.string(QString::fromLatin1(key)) == QLatin1String("true");
}

void AppModel::storeBool(const char *key, bool value) {
    store_.setString(QString::fromLatin1(key), value ? QStringLiteral("true") : QStringLiteral("false"));
}

double AppModel::storedDouble(const char *key) const {
    return store_.string(QString::fromLatin1(key)).toDouble();
}

// ---- setters ----

void AppModel::setTab(Tab tab) {
    assign(tab_, tab, &AppModel::tabChanged);
}
void AppModel::setOnboarding(bool on) {
    assign(onboarding_, on, &AppModel::onboardingChanged);
}
void AppModel::setIntroStep(int step) {
    assign(introStep_, step, &AppModel::introStepChanged);
}
void AppModel::setAuthRegister(bool registering) {
    assign(authRegister_, registering, &AppModel::authRegisterChanged);
}
void AppModel::openSignIn(bool registering, bool fromWindow) {
    setAuthRegister(registering);
    authFromHome_ = fromWindow;
    setIntroStep(3);
    if (fromWindow) setOnboarding(true);
}
void AppModel::setMe(std::optional<Me> me) {
    assign(me_, std::move(me), &AppModel::meChanged);
}
void AppModel::setRealSubs(QList<Sub> subs) {
    assign(realSubs_, std::move(subs), &AppModel::realSubsChanged);
}
void AppModel::setLink(std::optional<LinkStart> link) {
    assign(link_, std::move(link), &AppModel::linkChanged);
}
void AppModel::setTgOn(bool on) {
    assign(tgOn_, on, &AppModel::tgOnChanged);
}
void AppModel::setModal(std::optional<ModalSheet> modal) {
    // modalSerial_ grows on each real change, so every sheet shown gets a distinct number even
    // when the same kind opens twice in a row.
    if (modal_ == modal) return;
    modal_ = std::move(modal);
    ++modalSerial_;
    emit modalChanged();
}
QString AppModel::modalName() const {
    return modal_ ? enumName(modal_->kind) : QString();
}
void AppModel::setUpdate(std::optional<UpdateInfo> info) {
    assign(update_, std::move(info), &AppModel::updateChanged);
}

void AppModel::setLocalSubs(QList<LocalSub> subs) {
    assign(localSubs_, std::move(subs), &AppModel::localSubsChanged);
}

void AppModel::setServers(ServerList servers) {
    if (servers_ == servers) return;
    servers_ = std::move(servers);
    emit serversChanged();
}

void AppModel::setVpnState(VpnState state) {
    assign(vpnState_, state, &AppModel::vpnStateChanged);
}

void AppModel::setView(WinView view) {
    assign(view_, view, &AppModel::viewChanged);
    if (!isDemo_) store_.setString(QString::fromLatin1(keys::view), enumName(view));
}

void AppModel::setTheme(ThemeChoice theme) {
    assign(theme_, theme, &AppModel::themeChanged);
    if (!isDemo_) store_.setString(QString::fromLatin1(keys::theme), enumName(theme));
}

void AppModel::setLowPower(bool on) {
    assign(lowPower_, on, &AppModel::lowPowerChanged);
    if (!isDemo_) storeBool(keys::lowPower, on);
}

void AppModel::setSheetOpen(bool open) {
    if (sheetOpen_ == open) return;
    sheetOpen_ = open;
    sheetChanged_ = clock_.now();
    emit sheetOpenChanged();
}

void AppModel::setSelectedKey(std::optional<QString> key) {
    assign(selectedKey_, key, &AppModel::selectedKeyChanged);
    // Saved even in a demonstration, whose store is in memory; clearing removes the entry, which
    // the constructor then reads as no selection.
    if (key)
        store_.setString(QString::fromLatin1(keys::selectedSub), *key);
    else
        store_.remove(QString::fromLatin1(keys::selectedSub));
}

void AppModel::setGuest(bool guest) {
    storeBool(keys::guest, guest);
}

// ---- start-up ----

void AppModel::bootstrap() {
    const QStringList &args = options_.arguments;
    // The argument after --demo goes to demo(), with "vpn" when none follows; a demonstration
    // returns here, before the service, account or update checks start.
    if (const auto at = args.indexOf(QStringLiteral("--demo")); at >= 0) {
        demo(at + 1 < args.size() ? args[at + 1] : QStringLiteral("vpn"));
        return;
    }
    if (tg_->config.enabled) tg_->spawn();
    spawn(stopService());
    if (token_) spawn(loadMe(0));
    // The background checks stay silent when the website cannot be reached.
    const auto check = [](AppModel *self) -> QCoro::Task<> {
        // Only a successful check reaches setUpdate; a failed one sets nothing and shows nothing.
        const UpdateCheck checked = co_await self->held(Updater::check());
        if (checked) self->setUpdate(*checked);
    };
    spawn([](AppModel *self, auto check) -> QCoro::Task<> {
        co_await self->sleep(kFirstUpdateCheck);
        // shutdown sets stopping_, so a quit during the 3-second wait skips the check.
        if (self->stopping_) co_return;
        co_await check(self);
    }(this, check));
    updateTimer_ = repeat(kUpdateInterval, [this, check] { spawn(check(this)); });
    // Under a plain QCoreApplication the cast yields null and focus changes are not watched.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, this,
                         [this](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive) becameActive();
                         });
    }
}

void AppModel::becameActive() {
    spawn([](AppModel *self) -> QCoro::Task<> {
        const QDateTime now = self->clock_.now();
        // With the last refresh at 0 s, an activation at 10 s of model time is skipped and one at
        // 11 s refreshes; the comparison is <=, so exactly 10 s is still too soon.
        if (self->lastFocusCheck_.msecsTo(now) <= std::chrono::milliseconds(kFocusRefreshGap).count())
            co_return;
        // Stamped before the awaits, so activations arriving while this refresh runs are skipped
        // too.
        self->lastFocusCheck_ = now;
        co_await self->refreshSubs();
        co_await self->syncSettings();
    }(this));
}

QCoro::Task<> AppModel::stopService() {
    co_await stopCores();
}

QCoro::Task<HelperResult> AppModel::stopCores() {
    // Helper::call blocks for up to kStopTimeoutSeconds, so it runs on the thread pool with the
    // future made outside the co_await.
    QFuture<HelperResult> stop = QtConcurrent::run([]() -> HelperResult {
        const auto reply = Helper::call(QJsonObject{{"cmd", protocol::command::stop}}, kStopTimeoutSeconds);
        if (!reply) return unexpected(reply.error());
        return helperOk();
    });
    co_return co_await held(stop);
}

// ---- updates ----

void AppModel::setUpdateProgress(const QString &text) {
    assign(updateProgress_, text, &AppModel::updateProgressChanged);
}

QCoro::Task<> AppModel::checkForUpdates() {
    // A non-empty progress text means a check or install is already running, so a second request
    // returns at once.
    if (!updateProgress_.isEmpty()) co_return;
    if (isDemo_) {
        toast(QString::fromUtf8(kDemoOffline));
        co_return;
    }
    setUpdateProgress(QStringLiteral("Проверяем…"));
    const UpdateCheck checked = co_await held(Updater::check());
    setUpdateProgress(QString());
    if (!checked) {
        toast(QString::fromUtf8(kUpdateCheckFailed));
        co_return;
    }
    setUpdate(*checked);
    if (!update_) {
        toast(QString::fromUtf8(kUpToDate));
        co_return;
    }
    if (const auto failed = co_await installUpdate()) toast(*failed);
}

QCoro::Task<std::optional<QString>> AppModel::installUpdate() {
    // Returns nullopt without any work when there is nothing to install or a check or install is
    // already showing progress.
    if (!update_ || !updateProgress_.isEmpty()) co_return std::nullopt;
    const QPointer<AppModel> self(this);
    const auto report = [self](const QString &text) {
        if (self) self->setUpdateProgress(text);
    };
    report(QStringLiteral("Скачиваем…"));
    auto failed = co_await held(Updater::install(*update_, report));
    report(QString());
    co_return failed;
}

// ---- the cores ----

QString AppModel::coresHelp() {
    return QString::fromUtf8(Helper::kCoresHelp);
}

void AppModel::refreshCores() {
    if (isDemo_) return;
    spawn([](AppModel *self) -> QCoro::Task<> {
        QFuture<std::pair<QString, bool>> look = QtConcurrent::run([] {
            const Helper::CoreSources sources = Helper::findCoreSources();
            return std::pair(Helper::coresSummary(Helper::coreInfo(sources)), !sources.missing.isEmpty());
        });
        std::tie(self->cores_, self->coresMissing_) = co_await self->held(look);
        emit self->coresChanged();
    }(this));
}

void AppModel::openLink(const QString &url) {
    if (isDemo_)
        toast(QString::fromUtf8(kDemoOffline));
    else
        tessaro::openLink(url);
}

void AppModel::shutdown() {
    // stopping_ halts delayed tasks, and bumping the generations makes callbacks already scheduled
    // against the old values do nothing, as toast's timer shows.
    stopping_ = true;
    ++linkGeneration_;
    ++pushGeneration_;
    ++toastGeneration_;
    // Deleting each timer stops it; delete on a null pointer, for a timer never made, does
    // nothing.
    for (QTimer *timer :
         {trafficTimer_.data(), exitTimer_.data(), purchaseTimer_.data(), updateTimer_.data()})
        delete timer;
}

// ---- toasts and switches ----

void AppModel::toast(const QString &text) {
    assign(toastText_, std::optional(text), &AppModel::toastTextChanged);
    // Each toast takes a new generation and its clearing timer acts only if no later toast came:
    // toast A at 0 ms gets 1, toast B at 1000 ms gets 2, so at 2600 ms A's timer sees 2 and leaves
    // B up until 3600 ms.
    const quint64 generation = ++toastGeneration_;
    QTimer::singleShot(clock_.real(kToastShown), this, [this, generation] {
        if (generation == toastGeneration_)
            assign(toastText_, std::optional<QString>(), &AppModel::toastTextChanged);
    });
}

void AppModel::setTelegram(bool on) {
    tg_->config.enabled = on;
    tg_->save();
    if (!isDemo_) { // a demonstration's switch moves on screen only
        if (on)
            tg_->spawn();
        else
            tg_->stop();
    }
    if (tg_->onChange) tg_->onChange(on);
    setTgOn(on);
    if (!on) return;
    toast(QStringLiteral("Telegram без VPN включён — подключите Telegram кнопкой ниже"));
    // The autostart offer appears once: the asked flag is stored before the sheet opens, and there
    // is no offer when autostart is already on.
    if (!autostartOn_ && !storedBool(keys::autostartAsked)) {
        storeBool(keys::autostartAsked, true);
        setModal(ModalSheet{Modal::OfferAutostart, {}});
    }
}

void AppModel::setAutostart(bool on) {
    // Outside a demonstration the system change must succeed first; on failure the switch keeps
    // its old state and only a toast reports it.
    if (!isDemo_ && !Autostart::set(on)) {
        toast(QStringLiteral("Не удалось изменить автозапуск"));
        return;
    }
    assign(autostartOn_, on, &AppModel::autostartOnChanged);
    toast(on ? QStringLiteral("Tessaro будет запускаться в трее вместе с системой")
             : QStringLiteral("Автозапуск выключен"));
}

QString AppModel::chosenServerName() const {
    const auto s = chosenServer();
    return s ? s->name : QString();
}

} // namespace tessaro
