#pragma once
// The tray icon and its menu: status line, the VPN switch, the server submenu, "Telegram без VPN",
// "Открыть Tessaro" and "Выход", following the model as it changes.

#include "tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <memory>

namespace tessaro {

// The menu's first line for `state`.
QString trayStatusLine(AppModel::VpnState state, bool internetBlocked = false);

class Tray : public QObject {
    Q_OBJECT

public:
    explicit Tray(AppModel &model, QObject *parent = nullptr);

    // Whether the desktop shows tray icons at all.
    static bool available();
    // Shows the icon where the desktop has a tray; false where it has none.
    bool show();
    QMenu &menu() { return menu_; }
    QString statusText() const;

signals:
    void openRequested();
    void quitRequested();

private:
    void refresh();
    void refreshServers();
    void refreshIcon();

    AppModel &model_;
    TrayIconState iconState_;
    QMenu menu_;
    QMenu servers_;
    QAction *status_;
    QAction *toggle_;
    QAction *telegram_;
    QSystemTrayIcon icon_;
};

} // namespace tessaro
