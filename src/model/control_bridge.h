#pragma once
// Switching the VPN from outside the window: any local process can send the D-Bus session signal
// "pro.tessaro.mac.c.on" or "pro.tessaro.mac.c.off" (interface "pro.tessaro.mac.c", member "on" or
// "off", any object path), e.g. `dbus-send --session --type=signal / pro.tessaro.mac.c.on`. The URL
// scheme ends in the same request.

#include <QCoro/QCoroTask>
#include <QObject>

namespace tessaro {

class AppModel;

class ControlBridge : public QObject {
    Q_OBJECT

public:
    // Registers for both signals on the session bus for the life of `model`; false when the bus or
    // the registration is not available.
    static bool listen(AppModel &model);

    // One idempotent request: "on" waits up to 15 s for a current subscription, then connects when the
    // tunnel is off or failed; "off" disconnects a running tunnel. Anything else does nothing.
    static QCoro::Task<> set(AppModel &model, bool on);

private:
    explicit ControlBridge(AppModel &model);
    Q_SLOT void turnOn();
    Q_SLOT void turnOff();

    AppModel &model_;
};

} // namespace tessaro
