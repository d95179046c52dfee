#pragma once
// What the views show of the subscriptions: those in use (the account's and the one stored on this
// computer) as records, the account's own, and which one the VPN uses. Reads the model; `changed`
// follows its subscription signals.

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

namespace tessaro {

class AppModel;

class SubscriptionsFace : public QObject {
    Q_OBJECT
    // {key, sub, expiresAt, blocked, name, local[, quota]}: the subscriptions in use, the account's
    // first; a stored one also carries what its server said of traffic and expiry ("quota").
    Q_PROPERTY(QVariantList list READ list NOTIFY changed)
    // Every subscription of the account, expired and blocked ones too.
    Q_PROPERTY(QVariantList accountSubs READ accountSubs NOTIFY changed)
    // The one the VPN uses ({} and "" when none), and whether the user may switch to another.
    Q_PROPERTY(QVariantMap current READ current NOTIFY changed)
    Q_PROPERTY(QString currentKey READ currentKey NOTIFY changed)
    Q_PROPERTY(bool canSwitch READ canSwitch NOTIFY changed)

public:
    explicit SubscriptionsFace(const AppModel &model);

    QVariantList list() const;
    QVariantList accountSubs() const;
    QVariantMap current() const;
    QString currentKey() const;
    bool canSwitch() const;

signals:
    void changed();

private:
    const AppModel &model_;
};

} // namespace tessaro
