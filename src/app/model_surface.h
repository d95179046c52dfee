#pragma once
// The model's face in QML: AppModel's own properties and enums, and beside it the singleton
// "Actions" with every action the views call. Actions that end in a message return a QmlTask whose result is "" on
// success; the others return a QmlTask that resolves when the action is done.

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
    // The open sheet as AppModel.Modal (-1 when none); its link is AppModel.modalUrl.
    Q_PROPERTY(int modalKind READ modalKind NOTIFY modalKindChanged)
    // AppModel.vpnState and AppModel.tab by name ("off", "connecting"…; "vpn", "subs"…), as the views'
    // logic and the page names spell them.
    Q_PROPERTY(QString vpnStateName READ vpnStateName NOTIFY vpnStateNameChanged)
    Q_PROPERTY(QString tabName READ tabName NOTIFY tabNameChanged)
    // The application commands in menu order: {id, menu, title, shortcut, enabled, separatorBefore}.
    Q_PROPERTY(QVariantList commands READ commands NOTIFY commandsChanged)
    // The last progress report of a running update installation ("" when none runs).
    Q_PROPERTY(QString updateProgress READ updateProgress NOTIFY updateProgressChanged)
    Q_PROPERTY(QString siteHost READ siteHost CONSTANT)
    // This installation's secret of the local Telegram proxy (its link carries it).
    Q_PROPERTY(QString tgSecret READ tgSecret CONSTANT)

public:
    explicit ModelSurface(QObject *model);
    // The engine's instance: a surface over the model setUpQml handed over, which the model deletes.
    static ModelSurface *create(QQmlEngine *, QJSEngine *);

    int modalKind() const;
    QString vpnStateName() const;
    QString tabName() const;
    QVariantList commands() const;
    QString updateProgress() const { return updateProgress_; }
    QString siteHost() const;
    QString tgSecret() const;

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
    // A signed-in website address for `next`.
    Q_INVOKABLE QCoro::QmlTask webURL(const QString &next);

    // ---- split tunnelling and removal ----
    Q_INVOKABLE QCoro::QmlTask addApps(const QStringList &names);
    Q_INVOKABLE QCoro::QmlTask remove(const QString &app);
    Q_INVOKABLE QCoro::QmlTask addSite(const QString &text);
    Q_INVOKABLE QCoro::QmlTask removeSite(const QString &site);
    // {name, icon, executable} of programs running now / installed, for the choosers. `icon` is an
    // image source ("" when the entry has none).
    Q_INVOKABLE QVariantList runningApps() const;
    Q_INVOKABLE QVariantList installedApps() const;
    // The shown name of a stored program: its well-known label, its entry's name, or the name itself.
    Q_INVOKABLE QString appName(const QString &executable) const;
    Q_INVOKABLE QCoro::QmlTask uninstall();

    // Shows the tab of that name; other names change nothing.
    Q_INVOKABLE void showTab(const QString &name);

    // ---- sheets, updates, links, clipboard ----
    Q_INVOKABLE void setModal(int kind, const QString &url = {});
    Q_INVOKABLE void clearModal();
    Q_INVOKABLE void clearUpdate();
    Q_INVOKABLE QCoro::QmlTask checkUpdate();
    Q_INVOKABLE QCoro::QmlTask installUpdate();
    Q_INVOKABLE void openLink(const QString &url) const;
    Q_INVOKABLE void openSupport() const;
    Q_INVOKABLE void openSite() const;
    Q_INVOKABLE QString clipboardText() const;
    Q_INVOKABLE void copyText(const QString &text) const;
    // An image source of the QR code of `text`.
    Q_INVOKABLE QString qrSource(const QString &text) const;
    Q_INVOKABLE bool runCommand(const QString &id);

signals:
    void modalKindChanged();
    void vpnStateNameChanged();
    void tabNameChanged();
    void commandsChanged();
    void updateProgressChanged();

private:
    AppModel &model_;
    AppCommands &commands_;
    QString updateProgress_;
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

} // namespace tessaro
