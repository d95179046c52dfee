/*
 * Presents the account part of AppModel to the views as properties. Reads go to the model's
 * getters, and writes go to its setters. The single `changed` signal is re-emitted from four model
 * signals, so bindings refresh when any of these change.
 */
#include "account_face.h"

#include "app_model.h"

namespace tessaro {

AccountFace::AccountFace(AppModel &model)
    : model_(model) {
    // Routes all four model signals to the same `changed`, so each property here re-reads whenever
    // any one of them fires.
    for (auto signal : {&AppModel::meChanged, &AppModel::linkChanged, &AppModel::introStepChanged,
                        &AppModel::authRegisterChanged})
        connect(&model, signal, this, &AccountFace::changed);
}

bool AccountFace::signedIn() const {
    return model_.me().has_value();
}

QString AccountFace::login() const {
    return model_.me() ? model_.me()->login : QString();
}

QString AccountFace::email() const {
    // Gives an empty string both when no one is signed in and when the account has no email.
    return model_.me() ? model_.me()->email.value_or(QString()) : QString();
}

QString AccountFace::tg() const {
    return model_.me() ? model_.me()->tg.value_or(QString()) : QString();
}

QString AccountFace::linkCode() const {
    return model_.link() ? model_.link()->code : QString();
}

int AccountFace::step() const {
    return model_.introStep();
}

void AccountFace::setStep(int step) {
    model_.setIntroStep(step);
}

bool AccountFace::registering() const {
    return model_.authRegister();
}

void AccountFace::setRegistering(bool registering) {
    model_.setAuthRegister(registering);
}

bool AccountFace::fromWindow() const {
    return model_.authFromHome();
}

void AccountFace::setFromWindow(bool fromWindow) {
    model_.setAuthFromHome(fromWindow);
    // AppModel::setAuthFromHome only assigns its field and emits nothing, so the notification has
    // to come from here.
    emit changed();
}

void AccountFace::openSignIn(bool registering, bool fromWindow) {
    model_.openSignIn(registering, fromWindow);
    emit changed();
}

void AccountFace::back() {
    model_.authBack();
}

} // namespace tessaro
