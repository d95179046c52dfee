#pragma once
// What the views show of the connection: its state by name, the error, the clock, the traffic and the
// firewall guard. Reads the model; `changed` follows the state, `trafficChanged` the counters, which
// move every second while connected.

#include <QDateTime>
#include <QObject>
#include <QString>

namespace tessaro {

class AppModel;

class ConnectionFace : public QObject {
    Q_OBJECT
    // AppModel::vpnState by name ("off", "connecting", "on", "error").
    Q_PROPERTY(QString stateName READ stateName NOTIFY changed)
    // What the dial, the status line and the background show: "off" without a subscription.
    Q_PROPERTY(QString shownStateName READ shownStateName NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY changed)
    // Whether installing the helper again can cure the error (the error line then offers it).
    Q_PROPERTY(bool helperCanFix READ helperCanFix NOTIFY changed)
    Q_PROPERTY(QDateTime connectedAt READ connectedAt NOTIFY changed)
    // The firewall guard: the setting, and whether it holds the internet closed right now.
    Q_PROPERTY(bool blockWithoutVpn READ blockWithoutVpn WRITE setBlockWithoutVpn NOTIFY changed)
    Q_PROPERTY(bool internetBlocked READ internetBlocked NOTIFY changed)
    // The cores as the settings page shows them: versions found and which copies, and whether any
    // file is missing; the help on where to get them.
    Q_PROPERTY(QString cores READ cores NOTIFY changed)
    Q_PROPERTY(bool coresMissing READ coresMissing NOTIFY changed)
    Q_PROPERTY(QString coresHelp READ coresHelp CONSTANT)
    // Bytes per second down and up, and bytes in all since connecting.
    Q_PROPERTY(double down READ down NOTIFY trafficChanged)
    Q_PROPERTY(double up READ up NOTIFY trafficChanged)
    Q_PROPERTY(double total READ total NOTIFY trafficChanged)

public:
    explicit ConnectionFace(AppModel &model);

    QString stateName() const;
    QString shownStateName() const;
    QString error() const;
    QString errorCode() const;
    bool helperCanFix() const;
    QDateTime connectedAt() const;
    bool blockWithoutVpn() const;
    void setBlockWithoutVpn(bool on);
    bool internetBlocked() const;
    QString cores() const;
    bool coresMissing() const;
    QString coresHelp() const;
    double down() const;
    double up() const;
    double total() const;

signals:
    void changed();
    void trafficChanged();

private:
    AppModel &model_;
};

} // namespace tessaro
