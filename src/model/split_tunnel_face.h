#pragma once
// What the views show of the split tunnel: the programs and sites that bypass the VPN. Reads the
// model's settings; `changed` follows them.

#include <QObject>
#include <QStringList>

namespace tessaro {

class AppModel;

class SplitTunnelFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList excludedApps READ excludedApps NOTIFY changed)
    Q_PROPERTY(QStringList directSites READ directSites NOTIFY changed)

public:
    explicit SplitTunnelFace(const AppModel &model);

    QStringList excludedApps() const;
    QStringList directSites() const;

signals:
    void changed();

private:
    const AppModel &model_;
};

} // namespace tessaro
