#pragma once
// What the views show of the account: who is signed in, the sign-in screens of onboarding and the
// code of a sign-in waiting for the browser. Reads the model; `changed` follows its account signals.

#include <QObject>
#include <QString>

namespace tessaro {

class AppModel;

class AccountFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString login READ login NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString tg READ tg NOTIFY changed)
    Q_PROPERTY(QString linkCode READ linkCode NOTIFY changed)
    // The onboarding screen shown (1 greeting, 2 "do you have an account?", 3 sign-in), whether the
    // user registers, and whether the window asked for sign-in (back then returns to it).
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY changed)
    Q_PROPERTY(bool registering READ registering WRITE setRegistering NOTIFY changed)
    Q_PROPERTY(bool fromWindow READ fromWindow WRITE setFromWindow NOTIFY changed)

public:
    explicit AccountFace(AppModel &model);

    bool signedIn() const;
    QString login() const;
    QString email() const;
    QString tg() const;
    QString linkCode() const;
    int step() const;
    void setStep(int step);
    bool registering() const;
    void setRegistering(bool registering);
    bool fromWindow() const;
    void setFromWindow(bool fromWindow);
    // Goes to the sign-in screen, to register or to sign in; `fromWindow` as above.
    Q_INVOKABLE void openSignIn(bool registering, bool fromWindow);
    // Leaves the sign-in screen: back to the window when it asked, else to the previous screen.
    Q_INVOKABLE void back();

signals:
    void changed();

private:
    AppModel &model_;
};

} // namespace tessaro
