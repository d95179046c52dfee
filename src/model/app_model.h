#pragma once
// The application's one observable state object: every window, the tray and tessaroctl read its
// fields and act through its methods. It lives on the UI thread; its asynchronous methods are tasks
// that suspend on network replies and on service calls run in the thread pool.
//
// The implementation is split by area: app_state.cpp (fields, start-up, toasts, switches),
// demo.cpp, connection.cpp, subscriptions.cpp, account.cpp and split_tunnel.cpp.

#include "account_face.h"
#include "clock.h"
#include "connection_face.h"
#include "local_sub.h"
#include "program_catalog.h"
#include "server_list_model.h"
#include "split_tunnel_face.h"
#include "subscriptions_face.h"
#include "telegram_face.h"
#include "updates_face.h"

#include "core/server_config.h"
#include "core/settings.h"
#include "core/sub_error.h"
#include "helper/helper_error.h"
#include "net/api_records.h"
#include "net/updater.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <variant>

class QElapsedTimer;
class QTimer;

namespace tessaro {

class TgProxy;

// The name of the local socket the running application holds ("pro.tessaro.mac").
extern const char *const kAppId;
// That socket in the user's private runtime folder ($XDG_RUNTIME_DIR/pro.tessaro.mac), else the bare
// name (Qt then places it in the temporary folder).
QString appSocketName();
// Whether another process holds the application's local socket.
bool appIsRunning();

// Display label of a well-known program stored by its executable name; absent for other names.
std::optional<QString> appLabel(const QString &name);
// The executable names of the well-known programs, in the order the settings page offers them.
QStringList wellKnownPrograms();

// The user message for a failure of connecting.
using ConnectError = std::variant<SubError, HelperError, QString>;
QString errorText(const ConnectError &error);

// How long `loadMe` waits before attempt `attempt + 1`.
std::chrono::seconds accountRetryDelay(int attempt);

// The purchase history the demonstration scenes show in place of the backend's.
QList<Order> demoOrders();

// The subscription-list signature that tells whether an account's subscriptions changed.
QString subsSignature(const QList<Sub> &subs);

class AppModel : public QObject {
    Q_OBJECT

public:
    enum class VpnState { Off, Connecting, On, Error };
    Q_ENUM(VpnState)
    enum class Tab { Vpn, Subs, Telegram, Settings, Account };
    Q_ENUM(Tab)
    enum class WinView { Full, Mini };
    Q_ENUM(WinView)
    enum class ThemeChoice { Dark, Light };
    Q_ENUM(ThemeChoice)
    enum class Modal {
        Qr,
        AddKey,
        TgHow,
        OfferAutostart,
        OfferHelp,
        AskAccount,
        Uninstall,
        Logout,
        RunningApps,
        CoresHelp
    };
    Q_ENUM(Modal)

    struct ModalSheet {
        Modal kind;
        QString url; // qr only
        bool operator==(const ModalSheet &) const = default;
    };

    struct Options {
        SettingsStore *store = nullptr; // required; outlives the model
        std::optional<QString> token;   // the stored sign-in token, read before the model is made
        QStringList arguments;          // the process arguments ("--demo SCENE")
        double clockSpeed = 1.0;
    };

    explicit AppModel(Options options, QObject *parent = nullptr);
    ~AppModel() override;

    // The token kept in the secret store, for Options::token.
    static QCoro::Task<std::optional<QString>> storedToken();

    // ---- observed fields ----
    Q_PROPERTY(Tab tab MEMBER tab_ NOTIFY tabChanged)
    Q_PROPERTY(bool onboarding MEMBER onboarding_ NOTIFY onboardingChanged)
    Q_PROPERTY(bool lowPower READ lowPower WRITE setLowPower NOTIFY lowPowerChanged)
    Q_PROPERTY(ThemeChoice theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(bool autostartOn READ autostartOn NOTIFY autostartOnChanged)
    Q_PROPERTY(WinView view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen WRITE setSheetOpen NOTIFY sheetOpenChanged)
    Q_PROPERTY(bool sheetAtTop MEMBER sheetAtTop_)
    // The open dialog by its case name ("qr", "addKey"…; "" when none), the QR sheet's link, and a
    // number that changes with every dialog opened, so a late answer of one cannot close the next.
    Q_PROPERTY(QString modalName READ modalName NOTIFY modalChanged)
    Q_PROPERTY(QString modalUrl READ modalUrl NOTIFY modalChanged)
    Q_PROPERTY(int modalSerial READ modalSerial NOTIFY modalChanged)
    Q_PROPERTY(QString toastText READ toastText NOTIFY toastTextChanged)
    // The areas the views read as typed objects.
    Q_PROPERTY(tessaro::ConnectionFace *connection READ connection CONSTANT)
    Q_PROPERTY(tessaro::ServerListModel *servers READ serverList CONSTANT)
    Q_PROPERTY(tessaro::SubscriptionsFace *subscriptions READ subscriptions CONSTANT)
    Q_PROPERTY(tessaro::AccountFace *account READ account CONSTANT)
    Q_PROPERTY(tessaro::TelegramFace *telegram READ telegram CONSTANT)
    Q_PROPERTY(tessaro::UpdatesFace *updates READ updates CONSTANT)
    Q_PROPERTY(tessaro::SplitTunnelFace *splitTunnel READ splitTunnel CONSTANT)

    // ---- typed reads ----
    Tab tab() const { return tab_; }
    bool onboarding() const { return onboarding_; }
    const std::optional<Me> &me() const { return me_; }
    const QList<Sub> &realSubs() const { return realSubs_; }
    const QList<LocalSub> &localSubs() const { return localSubs_; }
    const std::optional<QString> &selectedKey() const { return selectedKey_; }
    const ServerList &servers() const { return servers_; }
    const QHash<QString, int> &pings() const { return pings_; }
    bool pingDone() const { return pingDone_; }
    bool serversFailed() const { return serversFailed_; }
    const QString &serversNote() const { return serversNote_; }
    const QString &serversFor() const { return serversFor_; }
    VpnState vpnState() const { return vpnState_; }
    // The state the dial, the status line and the background show: off without a subscription.
    VpnState shownState() const { return currentSub() ? vpnState_ : VpnState::Off; }
    QString vpnError() const { return vpnError_; }
    QString vpnErrorCode() const { return vpnErrorCode_; }
    bool helperCanFix() const;
    QDateTime connectedAt() const { return connectedAt_; }
    double down() const { return down_; }
    double up() const { return up_; }
    double total() const { return total_; }
    const Settings &settings() const { return settings_; }
    bool lowPower() const { return lowPower_; }
    ThemeChoice theme() const { return theme_; }
    bool tgOn() const { return tgOn_; }
    bool autostartOn() const { return autostartOn_; }
    WinView view() const { return view_; }
    bool sheetOpen() const { return sheetOpen_; }
    QDateTime sheetChanged() const { return sheetChanged_; }
    const std::optional<ModalSheet> &modal() const { return modal_; }
    QString toastText() const { return toastText_.value_or(QString()); }
    bool hasToast() const { return toastText_.has_value(); }
    const std::optional<UpdateInfo> &update() const { return update_; }
    int introStep() const { return introStep_; }
    bool authRegister() const { return authRegister_; }
    bool authFromHome() const { return authFromHome_; }
    const std::optional<LinkStart> &link() const { return link_; }
    bool linkRegister() const { return linkRegister_; }
    bool linkGoogle() const { return linkGoogle_; }
    bool isDemo() const { return isDemo_; }
    QString updateProgress() const { return updateProgress_; }
    QString cores() const { return cores_; }
    bool coresMissing() const { return coresMissing_; }
    static QString coresHelp();
    bool signedIn() const { return token_.has_value(); }
    TgProxy &tg() const { return *tg_; }
    const Clock &clock() const { return clock_; }

    // Subscriptions and server choice.
    std::optional<Sub> accountSub() const;
    std::optional<Sub> localSub() const;
    std::optional<Sub> currentSub() const;
    QList<Sub> subs() const;
    bool canSwitchSub() const;
    ServerPtr chosenServer() const;
    bool isValid(const Sub &sub) const;

    // ---- setters with side effects ----
    void setTab(Tab tab);
    void setOnboarding(bool on);
    void setView(WinView view);
    void setTheme(ThemeChoice theme);
    void setLowPower(bool on);
    void setSheetOpen(bool open);
    void setSelectedKey(std::optional<QString> key);
    void setSettings(Settings settings);
    void setModal(std::optional<ModalSheet> modal);
    void setIntroStep(int step);
    void setAuthRegister(bool registering);
    void setAuthFromHome(bool fromWindow) { authFromHome_ = fromWindow; }
    // Goes to the sign-in step of onboarding, to register or to sign in. `fromWindow`: asked from the
    // window (the account page, a dialog), which onboarding then returns to.
    void openSignIn(bool registering, bool fromWindow);

    // ---- state and start-up ----
    Q_INVOKABLE void bootstrap();
    Q_INVOKABLE void toast(const QString &text);
    void setTelegram(bool on);
    Q_INVOKABLE void setAutostart(bool on);
    // Stops the timers and every waiting loop (quitting, or the end of a headless run).
    void shutdown();
    // Tasks the model started that have not ended yet.
    int pendingTasks() const { return pending_; }
    // Runs when the application becomes active.
    Q_INVOKABLE void becameActive();
    // Whether the last start-up check found a newer version.
    void setUpdate(std::optional<UpdateInfo> info);
    // The settings page's button: checks the website at once and installs a newer version, saying
    // when there is none or the check failed.
    QCoro::Task<> checkForUpdates();
    // Looks for the cores off the interface thread and asks them for their versions (the settings
    // page shows them; a demonstration keeps its sample).
    void refreshCores();
    // Installs the offered update; absent on success (the application is then asked to quit), else
    // the message to show.
    QCoro::Task<std::optional<QString>> installUpdate();
    // Opens a web page in the browser (demonstration runs only say they do not).
    void openLink(const QString &url);
    // What a demonstration run says instead of reaching the network or the system.
    static constexpr const char *kDemoOffline =
        "Это демонстрация: Tessaro здесь не выходит в сеть и ничего не меняет в системе.";

    // ---- connection ----
    QCoro::Task<> toggle();
    QCoro::Task<> connect();
    QCoro::Task<> disconnect();
    QCoro::Task<> reconnectIfOn();
    QCoro::Task<> installHelper();
    void noteToggle();
    static QStringList otherVPNs();
    static void connectLog(const QString &text);
    static QString connectLogPath();

    // ---- subscriptions ----
    void loadServers(bool force);
    QCoro::Task<> measurePing();
    QCoro::Task<> chooseServer(QString name);
    QCoro::Task<> selectSub(QString key);
    // addKey's answer: absent on success, else the message to show. These two refuse the text itself.
    static constexpr const char *kSignInToAttachKey = "Чтобы привязать ключ QD, войдите в аккаунт.";
    static constexpr const char *kAlreadyAdded = "Эта подписка уже добавлена.";
    QCoro::Task<std::optional<QString>> addKey(QString text);
    QCoro::Task<> deleteLocal(QString id);

    // ---- account and sync ----
    QCoro::Task<std::optional<QString>> startLink(bool registering, bool google);
    QString linkURL(const LinkStart &start) const;
    void pollLink(LinkStart start);
    void authBack();
    QCoro::Task<> loadMe(int attempt);
    QCoro::Task<> logout();
    QCoro::Task<bool> refreshSubs();
    Q_INVOKABLE void watchPurchase();
    // Opens the purchase page of `plan` (its key) in the browser and watches for the subscription it
    // brings; a guest is asked to sign in first.
    QCoro::Task<> buy(QString plan);
    QCoro::Task<> syncSettings();
    QCoro::Task<> pushSettings();
    void applyRemote(QStringList sites, QStringList apps);
    // Marks this user as a guest of onboarding (no account).
    void setGuest(bool guest);

    // ---- split tunnelling ----
    QCoro::Task<> addApps(QStringList paths);
    QCoro::Task<> remove(QString app);
    QCoro::Task<std::optional<QString>> addSite(QString text);
    QCoro::Task<> removeSite(QString site);
    // The running programs of the catalog's last scan that may still be added, sorted by name.
    QStringList runningApps() const;
    // The shown name of a stored program: its well-known label, its entry's name, or the name itself.
    QString programName(const QString &executable) const;
    ProgramCatalog &programs() const { return *programs_; }
    QCoro::Task<> uninstall();

    // ---- what the views read ----
    QString modalName() const;
    int modalSerial() const { return modalSerial_; }
    QString modalUrl() const { return modal_ ? modal_->url : QString(); }
    QString chosenServerName() const;
    // The areas' typed objects.
    ConnectionFace *connection() { return &connection_; }
    ServerListModel *serverList() { return &serverList_; }
    SubscriptionsFace *subscriptions() { return &subscriptions_; }
    AccountFace *account() { return &account_; }
    TelegramFace *telegram() { return &telegram_; }
    UpdatesFace *updates() { return &updates_; }
    SplitTunnelFace *splitTunnel() { return &splitTunnel_; }

signals:
    void tabChanged();
    void onboardingChanged();
    void meChanged();
    void realSubsChanged();
    void localSubsChanged();
    void selectedKeyChanged();
    void serversChanged();
    void pingsChanged();
    void pingDoneChanged();
    void serversFailedChanged();
    void serversNoteChanged();
    void vpnStateChanged();
    void vpnErrorChanged();
    void vpnErrorCodeChanged();
    void connectedAtChanged();
    void downChanged();
    void upChanged();
    void totalChanged();
    void settingsChanged();
    void lowPowerChanged();
    void themeChanged();
    void tgOnChanged();
    void autostartOnChanged();
    void viewChanged();
    void sheetOpenChanged();
    void modalChanged();
    void toastTextChanged();
    void updateChanged();
    void introStepChanged();
    void authRegisterChanged();
    void linkChanged();
    void linkRegisterChanged();
    void linkGoogleChanged();
    void subsChanged();
    void chosenServerChanged();
    // The application asks to be terminated (after a successful removal).
    void quitRequested();
    void updateProgressChanged();
    void coresChanged();

private:
    struct Totals {
        double down = 0, up = 0;
        QDateTime at;
    };

    template <class T, class Signal> void assign(T &field, T value, Signal signal) {
        if (field == value) return;
        field = std::move(value);
        emit(this->*signal)();
    }
    // Starts `task` as a main-thread task owned by the model.
    void spawn(QCoro::Task<> task);
    // Every suspension of a model task goes through one of these: when the model was destroyed
    // meanwhile, the task ends there (ModelGone unwinds it to spawn()) instead of resuming into the
    // freed model.
    struct ModelGone {};
    template <class T> QCoro::Task<T> held(QCoro::Task<T> work) {
        const QPointer<AppModel> self(this);
        if constexpr (std::is_void_v<T>) {
            co_await std::move(work);
            if (!self) throw ModelGone{};
        } else {
            T value = co_await std::move(work);
            if (!self) throw ModelGone{};
            co_return value;
        }
    }
    template <class T> QCoro::Task<T> held(QFuture<T> work) {
        const QPointer<AppModel> self(this);
        if constexpr (std::is_void_v<T>) {
            co_await work;
            if (!self) throw ModelGone{};
        } else {
            T value = co_await work;
            if (!self) throw ModelGone{};
            co_return value;
        }
    }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) { return held(clock_.sleep(duration)); }
    void setUpdateProgress(const QString &text);
    QTimer *repeat(std::chrono::milliseconds interval, std::function<void()> tick);

    // state
    void setVpnState(VpnState state);
    void setMe(std::optional<Me> me);
    void setRealSubs(QList<Sub> subs);
    void setLocalSubs(QList<LocalSub> subs);
    void setServers(ServerList servers);
    void keepSubInfo(const QString &source, const SubInfo &info);
    void setLink(std::optional<LinkStart> link);
    void setTgOn(bool on);
    QCoro::Task<> storeToken(std::optional<QString> token);
    void demo(const QString &scene);
    bool storedBool(const char *key) const;
    void storeBool(const char *key, bool value);
    double storedDouble(const char *key) const;

    // connection
    void startTraffic();
    void stopTraffic();
    void startExitWatch();
    QCoro::Task<> sampleTraffic();
    QCoro::Task<> checkExit();
    QCoro::Task<> stopService();
    QCoro::Task<HelperResult> stopCores();
    QCoro::Task<std::optional<ConnectError>> startTunnel(QString source, ServerPtr &chosen,
                                                         QStringList &steps, QElapsedTimer &t0);
    QCoro::Task<> pingAfterConnect();

    // account
    void signInCompleted();
    QCoro::Task<> completeSignIn();
    QCoro::Task<> uploadAfterPause(quint64 generation);
    void settingsAssigned(const Settings &old);

    Options options_;
    Clock clock_;
    bool isDemo_;
    std::unique_ptr<SettingsStore> demoStore_; // a demonstration run keeps its values here only
    SettingsStore &store_;
    bool stopping_ = false;
    int pending_ = 0;
    std::optional<QString> token_;

    Tab tab_ = Tab::Vpn;
    bool onboarding_ = true;
    std::optional<Me> me_;
    QList<Sub> realSubs_;
    QList<LocalSub> localSubs_;
    std::optional<QString> selectedKey_;
    ServerList servers_;
    QHash<QString, int> pings_;
    bool pingDone_ = false;
    bool serversFailed_ = false;
    QString serversNote_;
    QString serversFor_;
    VpnState vpnState_ = VpnState::Off;
    QString vpnError_;
    QString vpnErrorCode_;
    QDateTime connectedAt_;
    double down_ = 0, up_ = 0, total_ = 0;
    std::optional<Totals> lastTotals_;
    QPointer<QTimer> trafficTimer_;
    QPointer<QTimer> exitTimer_;
    Settings settings_;
    bool applyingRemote_ = false;
    quint64 pushGeneration_ = 0;
    QDateTime lastSettingsPull_;
    bool lowPower_ = false;
    ThemeChoice theme_ = ThemeChoice::Dark;
    std::unique_ptr<TgProxy> tg_;
    ProgramCatalog *programs_; // a child
    bool tgOn_ = false;
    bool autostartOn_ = false;
    WinView view_ = WinView::Full;
    bool sheetOpen_ = false;
    bool sheetAtTop_ = true;
    QDateTime sheetChanged_;
    std::optional<ModalSheet> modal_;
    int modalSerial_ = 0;
    QList<QDateTime> toggles_;
    std::optional<QString> toastText_;
    quint64 toastGeneration_ = 0;
    quint64 disconnects_ = 0; // disconnect() calls so far
    std::optional<UpdateInfo> update_;
    QString updateProgress_;
    QString cores_;
    bool coresMissing_ = false;
    ServerList demoServers_; // the sample list a demonstration run shows
    QPointer<QTimer> updateTimer_;
    int introStep_ = 1;
    bool authRegister_ = false;
    bool authFromHome_ = false;
    std::optional<LinkStart> link_;
    bool linkRegister_ = false;
    bool linkGoogle_ = false;
    quint64 linkGeneration_ = 0;
    QDateTime purchaseUntil_;
    QPointer<QTimer> purchaseTimer_;
    QDateTime lastFocusCheck_;
    ConnectionFace connection_{*this};
    ServerListModel serverList_{*this};
    SubscriptionsFace subscriptions_{*this};
    AccountFace account_{*this};
    TelegramFace telegram_{*this};
    UpdatesFace updates_{*this};
    SplitTunnelFace splitTunnel_{*this};

    // ---- the window's additions ----
public:
    // The announcement of the system's password dialog while it is open ("" otherwise): pkexec cannot
    // carry our text, so the window shows it beside the dialog.
    Q_PROPERTY(QString adminPrompt READ adminPrompt NOTIFY adminPromptChanged)
    QString adminPrompt() const { return adminPrompt_; }
    // Shows `text` as adminPrompt until the returned guard is dropped, when the outcome is known.
    [[nodiscard]] std::shared_ptr<void> announceAdmin(const char *text);
    // Stops waiting for a browser sign-in and forgets it, keeping the onboarding step.
    void cancelLink();
    // Runs `task` as one of the model's own tasks (counted in pendingTasks).
    void start(QCoro::Task<> task) { spawn(std::move(task)); }
    // Quitting: stops the timers, the Telegram proxy and, outside demonstration mode, the tunnel,
    // waiting for the service's answer up to the stop timeout.
    void terminate();

signals:
    void adminPromptChanged();

private:
    QString adminPrompt_;

    // ---- the service's firewall guard ----
public:
    // "Блокировать интернет без VPN": after the service gives up on the tunnel, its firewall guard
    // keeps the internet closed until the user switches the VPN off. Stored; off by default.
    bool blockWithoutVpn() const { return blockWithoutVpn_; }
    void setBlockWithoutVpn(bool on);
    // The guard blocks the internet while no tunnel runs: the power button then switches off.
    bool internetBlocked() const { return internetBlocked_; }

signals:
    void blockWithoutVpnChanged();
    void internetBlockedChanged();

private:
    void setInternetBlocked(bool on);
    // Writes the guard's mode after a start to the connection log.
    QCoro::Task<> logGuardMode();
    // The exit watch found the tunnel gone: the guard stays only in a strict run.
    void tunnelGaveUp();

    bool blockWithoutVpn_ = false;
    bool strictRun_ = false; // the running tunnel was started with blockWithoutVpn
    bool internetBlocked_ = false;
};

} // namespace tessaro
