/*
 * Builds the tray menu and icon once in the constructor and keeps them in step with AppModel
 * through three refreshers. refresh rewrites the status line, switch text and enabled states;
 * refreshServers rebuilds the server submenu and then calls refresh; refreshIcon redraws the icon
 * at every listed size from TrayIconState. Menu actions call back into the model, while opening
 * and quitting are left to whoever listens to openRequested and quitRequested.
 */
#include "tray.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

namespace tessaro {

using State = AppModel::VpnState;

namespace {
// The sizes tray hosts ask for; the icon carries each, drawn for it.
constexpr int kTraySizes[] = {16, 22, 24, 32, 48, 64};
} // namespace

QString trayStatusLine(State state, bool internetBlocked) {
    // The blocked message wins only in the Error state; blocked with any other state falls through
    // to the switch, and Error alone shows as not connected.
    if (internetBlocked && state == State::Error)
        return QStringLiteral("○ Интернет заблокирован — VPN не работает");
    switch (state) {
    case State::Connecting:
        return QStringLiteral("Подключаемся…");
    case State::On:
        return QStringLiteral("● Подключено");
    default:
        return QStringLiteral("○ Не подключено");
    }
}

bool Tray::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

Tray::Tray(AppModel &model, QObject *parent)
    : QObject(parent)
    , model_(model)
    , iconState_(model) {
    status_ = menu_.addAction(QString());
    status_->setEnabled(false);
    toggle_ = menu_.addAction(QString(), this, [this] { model_.start(model_.toggle()); });
    menu_.addSeparator();
    servers_.setTitle(QStringLiteral("Сервер"));
    menu_.addMenu(&servers_);
    menu_.addSeparator();
    telegram_ = menu_.addAction(QStringLiteral("Telegram без VPN"));
    telegram_->setCheckable(true);
    QObject::connect(telegram_, &QAction::triggered, this, [this](bool on) { model_.setTelegram(on); });
    menu_.addSeparator();
    menu_.addAction(QStringLiteral("Открыть Tessaro"), this, &Tray::openRequested);
    QAction *quit = menu_.addAction(QStringLiteral("Выход"), this, &Tray::quitRequested);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // serversChanged is also wired to refreshServers below, so one change runs refresh twice,
    // which only sets the same texts and flags again.
    for (auto signal : {&AppModel::vpnStateChanged, &AppModel::subsChanged, &AppModel::tgOnChanged,
                        &AppModel::serversChanged, &AppModel::internetBlockedChanged})
        QObject::connect(&model_, signal, this, &Tray::refresh);
    QObject::connect(&model_, &AppModel::serversChanged, this, &Tray::refreshServers);
    QObject::connect(&model_, &AppModel::chosenServerChanged, this, &Tray::refreshServers);
    QObject::connect(&iconState_, &TrayIconState::changed, this, &Tray::refreshIcon);
    // A left click opens the window, as the design's menu item does; the menu is on the right button.
    QObject::connect(&icon_, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason why) {
                         if (why == QSystemTrayIcon::Trigger) emit openRequested();
                     });
    icon_.setContextMenu(&menu_);
    refresh();
    refreshServers();
    refreshIcon();
}

bool Tray::show() {
    if (!available()) return false;
    icon_.show();
    return true;
}

QString Tray::statusText() const {
    return status_->text();
}

void Tray::refresh() {
    const State state = model_.vpnState();
    const bool blocked = model_.internetBlocked();
    status_->setText(trayStatusLine(state, blocked));
    // While the guard blocks without a tunnel, the one way out is switching the VPN off.
    toggle_->setText(state == State::On || blocked ? QStringLiteral("Отключить VPN")
                                                   : QStringLiteral("Подключить VPN"));
    // The switch is disabled while connecting and when there is no current subscription, so a
    // click cannot start a second attempt or run without a subscription.
    toggle_->setEnabled(state != State::Connecting && model_.currentSub().has_value());
    servers_.setEnabled(!model_.servers().isEmpty() && state != State::Connecting);
    telegram_->setChecked(model_.tgOn());
}

void Tray::refreshServers() {
    // The submenu is rebuilt from scratch on each change; each name is captured by value so its
    // action chooses that server whatever the list holds later.
    servers_.clear();
    const QString chosen = model_.chosenServerName();
    for (const auto &server : model_.servers()) {
        const QString name = server->name;
        // The chosen server gets a check mark; the others get four spaces so the names line up.
        const QString title = (name == chosen ? QStringLiteral("✓ ") : QStringLiteral("    ")) + name;
        servers_.addAction(title, this, [this, name] { model_.start(model_.chooseServer(name)); });
    }
    refresh();
}

void Tray::refreshIcon() {
    const State state = iconState_.state();
    const bool lit = iconState_.lit();
    // Without an application object the pixel ratio falls back to 1.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QIcon icon;
    for (int side : kTraySizes) {
        QPixmap pixmap = QPixmap::fromImage(trayImage(state, lit, side, dpr));
        pixmap.setDevicePixelRatio(dpr);
        icon.addPixmap(pixmap);
    }
    icon_.setIcon(icon);
    icon_.setToolTip(trayDescription(state));
}

} // namespace tessaro
