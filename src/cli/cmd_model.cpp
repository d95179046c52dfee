// Commands over the application model and its stored state: add a subscription, list
// subscriptions and servers, choose a server, connect in the foreground, show the status.

#include "command.h"

#include "core/format.h"
#include "core/subscription.h"
#include "helper/helper.h"
#include "model/app_model.h"
#include "platform/qsettings_store.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QJsonObject>
#include <QtConcurrent>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace tessaro::cli {
namespace {

using namespace std::chrono_literals;
using State = AppModel::VpnState;

// The cap on how long settle and loadList poll pendingTasks in 50 ms steps, which is at most 1200
// polls.
constexpr auto kIdleLimit = 60s;
// The timeout in seconds passed to Helper::call for the status request.
constexpr int kStatusTimeoutSeconds = 5;

// Written by the SIGINT and SIGTERM handler and read by the connect loop between its 200 ms
// sleeps.
std::atomic<bool> interrupted = false;

// The model of a headless run: the same stored state as the application, no start-up sequence.
class Session {
public:
    // The constructor is private, so open is the only way to get a Session. The model is given a
    // pointer to the session's own store and the stored token. Each toast the model raises while
    // it has text is echoed to stdout.
    static QCoro::Task<std::unique_ptr<Session>> open() {
        auto session = std::unique_ptr<Session>(new Session);
        AppModel::Options options;
        options.store = &session->store;
        options.token = co_await AppModel::storedToken();
        session->model = std::make_unique<AppModel>(std::move(options));
        QObject::connect(session->model.get(), &AppModel::toastTextChanged, session->model.get(),
                         [m = session->model.get()] {
                             if (m->hasToast()) out(m->toastText());
                         });
        co_return session;
    }

    // Lets the tasks the model started end (list downloads, latency probes) before the process does.
    QCoro::Task<> settle() {
        // shutdown comes first, then pendingTasks is polled. Once kIdleLimit passes, settle
        // returns even if tasks are still pending.
        model->shutdown();
        for (auto waited = 0ms; model->pendingTasks() > 0 && waited < kIdleLimit; waited += 50ms)
            co_await QCoro::sleepFor(50ms);
    }

    // store is declared before model, so it is destroyed after the model that holds a pointer to
    // it.
    QSettingsStore store;
    std::unique_ptr<AppModel> model;

private:
    Session() = default;
};

// Refuses to act beside the running application: it owns the tunnel.
bool appAbsent() {
    // Every model command checks this first and exits with exitService when the application is
    // running.
    if (!appIsRunning()) return true;
    err(QStringLiteral("tessaroctl: приложение Tessaro запущено — управляйте VPN в нём или закройте его."));
    return false;
}

// The add field's refusals that are about the text itself rather than the subscription behind it.
bool inputRejected(const QString &message) {
    // Exact matches against the three messages. add maps these to exitBadInput and every other
    // message to exitSubscription.
    return message == QString::fromUtf8(kNotAKeyMessage) ||
           message == QString::fromUtf8(AppModel::kAlreadyAdded) ||
           message == QString::fromUtf8(AppModel::kSignInToAttachKey);
}

// Loads the current subscription's servers; false (with the reason printed) when there are none.
QCoro::Task<bool> loadList(AppModel &model) {
    // After loadServers it polls until no task is pending or kIdleLimit passes. Success means only
    // that the list is non-empty, so a timeout with no servers reports failure.
    if (!model.currentSub()) {
        err(QStringLiteral("Нет действующей подписки."));
        co_return false;
    }
    model.loadServers(true);
    for (auto waited = 0ms; model.pendingTasks() > 0 && waited < kIdleLimit; waited += 50ms)
        co_await QCoro::sleepFor(50ms);
    if (model.servers().isEmpty()) err(QStringLiteral("Не удалось получить серверы подписки."));
    co_return !model.servers().isEmpty();
}

// An exact, case-sensitive match on the server name, which is the name chooseServer is later
// given.
bool hasServer(const AppModel &model, const QString &name) {
    const auto &servers = model.servers();
    return std::any_of(servers.begin(), servers.end(), [&](const ServerPtr &s) { return s->name == name; });
}

// The label is the name, else the key. At most one note is added, in this priority: local,
// blocked, then time left until expiry.
QString subLine(const Sub &sub, bool current) {
    QString line = (current ? QStringLiteral("* ") : QStringLiteral("  ")) + sub.name.value_or(sub.key);
    if (sub.local.value_or(false))
        line += QStringLiteral("  (на этом компьютере)");
    else if (sub.blocked)
        line += QStringLiteral("  (заблокирована)");
    else if (sub.expiresAt)
        line += QStringLiteral("  (") + leftText(qint64(*sub.expiresAt)) + u')';
    return line;
}

// In the Error state the model's own error text is shown instead of a fixed phrase.
QString stateLine(const AppModel &model) {
    switch (model.vpnState()) {
    case State::Off:
        return QStringLiteral("VPN выключен");
    case State::Connecting:
        return QStringLiteral("Подключение…");
    case State::On:
        return QStringLiteral("VPN включён");
    case State::Error:
        return model.vpnError();
    }
    return {};
}

// settle runs before the result is used, so the downloads addKey started can end. A null result
// means success; a message is printed and mapped to exit 1 or 2 by inputRejected.
QCoro::Task<int> add(const Args &args) {
    if (!appAbsent()) co_return exitService;
    const auto text = textOrStdin(args.positional.first());
    if (!text) co_return exitBadInput;
    auto session = co_await Session::open();
    const auto failed = co_await session->model->addKey(*text);
    co_await session->settle();
    if (!failed) co_return exitOk;
    err(*failed);
    co_return inputRejected(*failed) ? exitBadInput : exitSubscription;
}

QCoro::Task<int> subs(const Args &) {
    if (!appAbsent()) co_return exitService;
    auto session = co_await Session::open();
    const AppModel &model = *session->model;
    const auto current = model.currentSub();
    const auto all = model.subs();
    if (all.isEmpty()) out(QStringLiteral("Подписок нет. Добавьте: tessaroctl add КЛЮЧ_ИЛИ_ССЫЛКА"));
    for (const auto &sub : all)
        out(subLine(sub, current && current->key == sub.key));
    co_return exitOk;
}

QCoro::Task<int> list(const Args &) {
    if (!appAbsent()) co_return exitService;
    auto session = co_await Session::open();
    AppModel &model = *session->model;
    // A failed load has already printed its reason, so only the exit code remains.
    if (!co_await loadList(model)) co_return exitSubscription;
    const auto chosen = model.chosenServer();
    for (const auto &s : model.servers()) {
        // Latencies are looked up by server name. A server with no entry in pings shows "—".
        const auto ping = model.pings().constFind(s->name);
        out((s == chosen ? QStringLiteral("* ") : QStringLiteral("  ")) + s->name +
            (ping != model.pings().constEnd() ? QStringLiteral("  %1 мс").arg(*ping)
                                              : QStringLiteral("  —")));
    }
    co_await session->settle();
    co_return exitOk;
}

QCoro::Task<int> choose(const Args &args) {
    if (!appAbsent()) co_return exitService;
    auto session = co_await Session::open();
    AppModel &model = *session->model;
    const QString name = args.positional.first();
    if (!co_await loadList(model)) co_return exitSubscription;
    // The name is checked before chooseServer, so an unknown name never changes the stored choice.
    if (!hasServer(model, name)) {
        err(QStringLiteral("Нет сервера «%1» в текущей подписке.").arg(name));
        co_await session->settle();
        co_return exitBadInput;
    }
    co_await model.chooseServer(name);
    out(QStringLiteral("Выбран сервер «%1»").arg(name));
    co_await session->settle();
    co_return exitOk;
}

// Runs one connection in the foreground until it is interrupted or drops.
QCoro::Task<int> connectForeground(const Args &) {
    if (!appAbsent()) co_return exitService;
    auto session = co_await Session::open();
    AppModel &model = *session->model;
    if (!model.currentSub()) {
        err(QStringLiteral("Нет действующей подписки."));
        co_return exitSubscription;
    }
    // Each state and traffic line is seen as it happens, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Every state change is printed: Error lines go to stderr and the others to stdout.
    QObject::connect(&model, &AppModel::vpnStateChanged, &model,
                     [&model] { (model.vpnState() == State::Error ? err : out)(stateLine(model)); });
    // The flag is cleared before the handlers are installed, so a signal that arrives during
    // connect is still noticed.
    interrupted = false;
    const auto onSignal = [](int) { interrupted = true; };
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    co_await model.connect();
    int code = exitOk;
    // If connect returns without reaching On, that counts as a service failure.
    if (model.vpnState() != State::On) {
        code = exitService;
    } else {
        // The loop polls every 200 ms, and every fifth tick prints a traffic line, so traffic is
        // shown about once a second. It ends on a signal or as soon as the state leaves On.
        for (int tick = 1; !interrupted && model.vpnState() == State::On; ++tick) {
            co_await QCoro::sleepFor(200ms);
            if (tick % 5 == 0 && model.vpnState() == State::On)
                out(QStringLiteral("↓ %1  ↑ %2  всего %3")
                        .arg(bytesText(model.down(), true), bytesText(model.up(), true),
                             bytesText(model.total(), false)));
        }
        // Disconnect only when the tunnel is still up. A tunnel that dropped by itself exits with
        // exitService.
        if (model.vpnState() == State::On)
            co_await model.disconnect();
        else
            code = exitService;
    }
    // The default handlers come back before settle, so a second Ctrl+C during the wait ends the
    // process at once.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    co_await session->settle();
    co_return code;
}

// Reports the stored subscription and server without loading any list. The VPN state comes from
// the service, not from this model.
QCoro::Task<int> status(const Args &) {
    if (!appAbsent()) co_return exitService;
    auto session = co_await Session::open();
    const AppModel &model = *session->model;
    const auto current = model.currentSub();
    out(QStringLiteral("Подписка: ") +
        (current ? current->name.value_or(current->key) : QStringLiteral("нет")));
    out(QStringLiteral("Сервер: ") + model.settings().server.value_or(QStringLiteral("первый в списке")));
    // Helper::call blocks, so it runs on the thread pool, and awaiting the future keeps the event
    // loop turning.
    QFuture<Expected<QJsonObject, HelperError>> asked = QtConcurrent::run([] {
        return Helper::call(QJsonObject{{"cmd", "status"}}, kStatusTimeoutSeconds);
    });
    const auto reply = co_await asked;
    // A service that does not answer is reported as VPN off together with the error code, and the
    // exit is still 0.
    if (!reply) {
        out(QStringLiteral("VPN выключен (служба не отвечает: %1)").arg(reply.error().code));
        co_return exitOk;
    }
    out(reply->value(QLatin1String("running")).toBool() ? QStringLiteral("VPN включён")
                                                        : QStringLiteral("VPN выключен"));
    co_return exitOk;
}

// Every command here except status refuses to run beside the application, through appAbsent.
const Registration registration{
    {QStringLiteral("add"),
     QStringLiteral("add TEXT|-"),
     QStringLiteral("add a subscription from a key, link or configuration (as the window's add field)"),
     {},
     {},
     1,
     1,
     add},
    {QStringLiteral("subs"),
     QStringLiteral("subs"),
     QStringLiteral("the subscriptions; * marks the current one"),
     {},
     {},
     0,
     0,
     subs},
    {QStringLiteral("list"),
     QStringLiteral("list"),
     QStringLiteral("the current subscription's servers with latencies; * marks the chosen one"),
     {},
     {},
     0,
     0,
     list},
    {QStringLiteral("choose"),
     QStringLiteral("choose NAME"),
     QStringLiteral("choose the server to connect to"),
     {},
     {},
     1,
     1,
     choose},
    {QStringLiteral("connect"),
     QStringLiteral("connect"),
     QStringLiteral(
         "bring the VPN up and keep it up until Ctrl+C or SIGTERM, printing its state and traffic"),
     {},
     {},
     0,
     0,
     connectForeground},
    {QStringLiteral("status"),
     QStringLiteral("status"),
     QStringLiteral("the current subscription, server and VPN state"),
     {},
     {},
     0,
     0,
     status},
};

} // namespace
} // namespace tessaro::cli
