/*
 * Adapts the application model for the views: every property read forwards to AppModel, and the
 * constructor relays the model's change signals into two notifications. State, error, clock, guard
 * and core signals all feed `changed`, while the down, up and total counters feed
 * `trafficChanged`. The face holds only a reference to the model, so the model must outlive it.
 */
#include "connection_face.h"

#include "app_model.h"
#include "enum_names.h"

namespace tessaro {

ConnectionFace::ConnectionFace(AppModel &model)
    : model_(model) {
    // Each of these model signals maps to the single `changed`, so a view re-reads every
    // state-bound property on any of them. A new property bound to `changed` refreshes only if its
    // model signal is added here.
    for (auto signal :
         {&AppModel::vpnStateChanged, &AppModel::subsChanged, &AppModel::vpnErrorChanged,
          &AppModel::vpnErrorCodeChanged, &AppModel::connectedAtChanged, &AppModel::blockWithoutVpnChanged,
          &AppModel::internetBlockedChanged, &AppModel::coresChanged})
        connect(&model, signal, this, &ConnectionFace::changed);
    // Traffic gets its own notification because it ticks every second while connected; keeping it
    // off `changed` spares the state bindings that churn.
    for (auto signal : {&AppModel::downChanged, &AppModel::upChanged, &AppModel::totalChanged})
        connect(&model, signal, this, &ConnectionFace::trafficChanged);
}

QString ConnectionFace::stateName() const {
    return enumName(model_.vpnState());
}

QString ConnectionFace::shownStateName() const {
    return enumName(model_.shownState());
}

QString ConnectionFace::error() const {
    return model_.vpnError();
}

QString ConnectionFace::errorCode() const {
    return model_.vpnErrorCode();
}

bool ConnectionFace::helperCanFix() const {
    return model_.helperCanFix();
}

QDateTime ConnectionFace::connectedAt() const {
    return model_.connectedAt();
}

bool ConnectionFace::blockWithoutVpn() const {
    return model_.blockWithoutVpn();
}

void ConnectionFace::setBlockWithoutVpn(bool on) {
    model_.setBlockWithoutVpn(on);
}

bool ConnectionFace::internetBlocked() const {
    return model_.internetBlocked();
}

QString ConnectionFace::cores() const {
    return model_.cores();
}

bool ConnectionFace::coresMissing() const {
    return model_.coresMissing();
}

QString ConnectionFace::coresHelp() const {
    // Static on AppModel, so it reads no instance state, which matches the CONSTANT property.
    return AppModel::coresHelp();
}

double ConnectionFace::down() const {
    return model_.down();
}

double ConnectionFace::up() const {
    return model_.up();
}

double ConnectionFace::total() const {
    return model_.total();
}

} // namespace tessaro
