#pragma once
// The model's face in QML: AppModel with its enums, its own properties and its per-area objects, and
// beside it the singleton "Actions" with every action the views call. Actions that end in a message
// return a QmlTask whose result is "" on success; the others return a QmlTask that resolves when the
// action is done.

#include "model/app_model.h"

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace tessaro {

class AppCommands;

class ModelSurface : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Actions)
    QML_SINGLETON
    // AppModel.tab by name ("vpn", "subs"…), as the page names spell them.
    Q_PROPERTY(QString tabName READ tabName NOTIFY tabNameChanged)
    // The application commands in menu order: {id, menu, title, shortcut, enabled, separatorBefore}.
    Q_PROPERTY(QVariantList commands READ commands NOTIFY commandsChanged)
    Q_PROPERTY(QString siteHost READ siteHost CONSTANT)

public:
    explicit ModelSurface(QObject *model);
    // The engine's instance: a surface over the model setUpQml handed over, which the model deletes.
    static ModelSurface *create(QQmlEngine *, QJSEngine *);

    QString tabName() const;
    QVariantList commands() const;
    QString siteHost() const;

    // ---- connection ----
    Q_INVOKABLE QCoro::QmlTask toggle();
    Q_INVOKABLE QCoro::QmlTask installHelper();

    // ---- subscriptions and servers ----
    Q_INVOKABLE void loadServers(bool force);
    Q_INVOKABLE QCoro::QmlTask chooseServer(const QString &name);
    Q_INVOKABLE QCoro::QmlTask selectSub(const QString &key);
    Q_INVOKABLE QCoro::QmlTask addKey(const QString &text);
    Q_INVOKABLE QCoro::QmlTask deleteLocal(const QString &id);
    // {kind: "accountKey" | "subscriptionUrl" | "links", value} when the text is a key, else null.
    Q_INVOKABLE QVariant parseKeyInput(const QString &text) const;

    // ---- account ----
    Q_INVOKABLE QCoro::QmlTask startLink(bool registering, bool google);
    // The browser address of the sign-in in progress ("" when none).
    Q_INVOKABLE QString linkURL() const;
    Q_INVOKABLE void cancelLink();
    Q_INVOKABLE QCoro::QmlTask logout();
    // Goes on without an account: remembered, and onboarding closes.
    Q_INVOKABLE void guest();
    // The account's orders: {orders: [...], error: ""}; error holds the message when loading failed.
    Q_INVOKABLE QCoro::QmlTask history();
    // Opens a plan's purchase page (a guest is asked to sign in first).
    Q_INVOKABLE QCoro::QmlTask buy(const QString &plan);

    // ---- split tunnelling and removal ----
    Q_INVOKABLE QCoro::QmlTask addApps(const QStringList &names);
    Q_INVOKABLE QCoro::QmlTask remove(const QString &app);
    Q_INVOKABLE QCoro::QmlTask addSite(const QString &text);
    Q_INVOKABLE QCoro::QmlTask removeSite(const QString &site);
    // Asks the cores found for their versions again, off the interface thread.
    Q_INVOKABLE void refreshCores();
    Q_INVOKABLE QCoro::QmlTask uninstall();

    // Shows the tab of that name; other names change nothing.
    Q_INVOKABLE void showTab(const QString &name);

    // ---- sheets, updates, links, clipboard ----
    Q_INVOKABLE void setModal(int kind, const QString &url = {});
    Q_INVOKABLE void clearModal();
    Q_INVOKABLE void clearUpdate();
    // The settings page's check: installs a newer version, else toasts that there is none or that the
    // check failed.
    Q_INVOKABLE QCoro::QmlTask checkForUpdates();
    Q_INVOKABLE QCoro::QmlTask installUpdate();
    // Links open in the browser; a demonstration run only says it does not.
    Q_INVOKABLE void openLink(const QString &url) const;
    Q_INVOKABLE void openSupport() const;
    Q_INVOKABLE void openSite() const;
    Q_INVOKABLE QString clipboardText() const;
    Q_INVOKABLE void copyText(const QString &text) const;
    // An image source of the QR code of `text`.
    Q_INVOKABLE QString qrSource(const QString &text) const;
    // The image address of a program's icon (a desktop entry's Icon); "" for none.
    Q_INVOKABLE QString appIconSource(const QString &icon) const;
    Q_INVOKABLE bool runCommand(const QString &id);

signals:
    void tabNameChanged();
    void commandsChanged();

private:
    AppModel &model_;
    AppCommands &commands_;
};

// Declares AppModel, the one instance setUpQml hands over, as the singleton "AppModel" of
// "Tessaro.Model". Its actions are the singleton "Actions" (a ModelSurface): Qt 6.4 does not apply an
// extension object to a singleton that the compiled views look members up on.
struct AppModelForeign {
    Q_GADGET
    QML_FOREIGN(tessaro::AppModel)
    QML_NAMED_ELEMENT(AppModel)
    QML_SINGLETON

public:
    static AppModel *create(QQmlEngine *, QJSEngine *);
    static inline AppModel *instance = nullptr;
};

// The area objects AppModel hands out, known to the views by type; only AppModel makes them.
struct ConnectionFaceForeign {
    Q_GADGET
    QML_FOREIGN(tessaro::ConnectionFace)
    QML_NAMED_ELEMENT(ConnectionFace)
    QML_UNCREATABLE("AppModel.connection")
};

struct ServerListModelForeign {
    Q_GADGET
    QML_FOREIGN(tessaro::ServerListModel)
    QML_NAMED_ELEMENT(ServerListModel)
    QML_UNCREATABLE("AppModel.servers")
};

struct SubscriptionsFaceForeign {
    Q_GADGET
    QML_FOREIGN(tessaro::SubscriptionsFace)
    QML_NAMED_ELEMENT(SubscriptionsFace)
    QML_UNCREATABLE("AppModel.subscriptions")
};

struct TelegramFaceForeign {
    Q_GADGET
    QML_FOREIGN(tessaro::TelegramFace)
    QML_NAMED_ELEMENT(TelegramFace)
    QML_UNCREATABLE("AppModel.telegram")
};

struct AccountFaceForeign {
    Q_GADGET
    QML_FOREIGN(tessaro::AccountFace)
    QML_NAMED_ELEMENT(AccountFace)
    QML_UNCREATABLE("AppModel.account")
};

struct UpdatesFaceForeign {
    Q_GADGET
    QML_FOREIGN(tessaro::UpdatesFace)
    QML_NAMED_ELEMENT(UpdatesFace)
    QML_UNCREATABLE("AppModel.updates")
};

struct SplitTunnelFaceForeign {
    Q_GADGET
    QML_FOREIGN(tessaro::SplitTunnelFace)
    QML_NAMED_ELEMENT(SplitTunnelFace)
    QML_UNCREATABLE("AppModel.splitTunnel")
};

} // namespace tessaro
