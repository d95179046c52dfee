#pragma once
// What the views show of the account: who is signed in and the code of a sign-in started on another
// device. Reads the model; `changed` follows the model's account and link signals.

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

public:
    explicit AccountFace(const AppModel &model);

    bool signedIn() const;
    QString login() const;
    QString email() const;
    QString tg() const;
    QString linkCode() const;

signals:
    void changed();

private:
    const AppModel &model_;
};

} // namespace tessaro
