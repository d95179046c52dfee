/*
 * Turns the session-bus on and off signals into connect or disconnect requests on the model.
 * `listen` creates one bridge parented to the model, so it lives as long as the model, and
 * subscribes its two slots. Each slot starts `set`, which rereads the model's state at every step.
 */
#include "control_bridge.h"

#include "app_model.h"

#include <QDBusConnection>

namespace tessaro {

using namespace std::chrono_literals;

namespace {
// 60 rounds of 250 ms give the 15 s wait for a subscription.
constexpr int kWaitRounds = 60;
constexpr auto kWaitRound = 250ms;
} // namespace

ControlBridge::ControlBridge(AppModel &model)
    : QObject(&model)
    , model_(model) {}

bool ControlBridge::listen(AppModel &model) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    auto *bridge = new ControlBridge(model);
    const QString interface = QString::fromLatin1(kAppId) + QStringLiteral(".c");
    const bool on =
        bus.connect(QString(), QString(), interface, QStringLiteral("on"), bridge, SLOT(turnOn()));
    const bool off =
        bus.connect(QString(), QString(), interface, QStringLiteral("off"), bridge, SLOT(turnOff()));
    return on && off;
}

void ControlBridge::turnOn() {
    set(model_, true);
}
void ControlBridge::turnOff() {
    set(model_, false);
}

QCoro::Task<> ControlBridge::set(AppModel &model, bool on) {
    using State = AppModel::VpnState;
    if (!on) {
        // Only a running tunnel is stopped; "off" while connecting or in error does nothing.
        if (model.vpnState() == State::On) co_await model.disconnect();
        co_return;
    }
    // Stops polling as soon as a subscription appears; after 60 empty rounds the connect below is
    // skipped.
    for (int round = 0; round < kWaitRounds && !model.currentSub(); ++round)
        co_await model.clock().sleep(kWaitRound);
    if (model.currentSub() && (model.vpnState() == State::Off || model.vpnState() == State::Error))
        co_await model.connect();
}

} // namespace tessaro
