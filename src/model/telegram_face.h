#pragma once
// What the views show of "Telegram без VPN": whether the local proxy runs, and the address, secret
// and link Telegram is given. Reads the model; `changed` follows the switch.

#include <QObject>
#include <QString>

namespace tessaro {

class AppModel;

class TelegramFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool on READ on WRITE setOn NOTIFY changed)
    Q_PROPERTY(QString host READ host CONSTANT)
    Q_PROPERTY(int port READ port CONSTANT)
    // This installation's secret (hex) and the tg:// link carrying address and secret.
    Q_PROPERTY(QString secret READ secret CONSTANT)
    Q_PROPERTY(QString link READ link CONSTANT)

public:
    explicit TelegramFace(AppModel &model);

    bool on() const;
    void setOn(bool on);
    QString host() const;
    int port() const;
    QString secret() const;
    QString link() const;

signals:
    void changed();

private:
    AppModel &model_;
};

} // namespace tessaro
