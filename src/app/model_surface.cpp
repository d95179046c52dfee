#include "model_surface.h"

#include "app_commands.h"
#include "image_id.h"
#include "links.h"

#include "core/subscription.h"
#include "model/enum_names.h"
#include "net/api.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaEnum>

namespace tessaro {

namespace {

// The views await every action; a message-returning one resolves to "" on success.
QCoro::QmlTask message(QCoro::Task<std::optional<QString>> task) {
    // The optional is awaited inside a new coroutine and collapsed: an error message passes
    // through and nullopt becomes an empty string, so QML only tests for emptiness.
    return [](QCoro::Task<std::optional<QString>> task) -> QCoro::Task<QString> {
        co_return (co_await std::move(task)).value_or(QString());
    }(std::move(task));
}

} // namespace

AppModel *AppModelForeign::create(QQmlEngine *, QJSEngine *) {
    // The model lives on the C++ side; CppOwnership keeps the JS garbage collector from deleting
    // it.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

ModelSurface *ModelSurface::create(QQmlEngine *, QJSEngine *) {
    // Parented to the model in the constructor, so it is deleted along with it.
    auto *surface = new ModelSurface(AppModelForeign::instance);
    QJSEngine::setObjectOwnership(surface, QJSEngine::CppOwnership);
    return surface;
}

ModelSurface::ModelSurface(QObject *model)
    : QObject(model)
    , model_(*qobject_cast<AppModel *>(model))
    , commands_(AppCommands::of(model_)) {
    // Re-emitted so that QML bindings on tabName and commands refresh when the model's tab or the
    // command set changes.
    QObject::connect(&model_, &AppModel::tabChanged, this, &ModelSurface::tabNameChanged);
    QObject::connect(&commands_, &AppCommands::changed, this, &ModelSurface::commandsChanged);
}

QString ModelSurface::tabName() const {
    return enumName(model_.tab());
}

void ModelSurface::showTab(const QString &name) {
    // An unknown name converts to nothing and leaves the tab unchanged.
    if (const auto tab = enumFromName<AppModel::Tab>(name)) model_.setTab(*tab);
}

QVariantList ModelSurface::commands() const {
    return commands_.list();
}

QString ModelSurface::siteHost() const {
    return links::siteHost();
}

QCoro::QmlTask ModelSurface::toggle() {
    return model_.toggle();
}

QCoro::QmlTask ModelSurface::installHelper() {
    return model_.installHelper();
}

void ModelSurface::loadServers(bool force) {
    model_.loadServers(force);
}

QCoro::QmlTask ModelSurface::chooseServer(const QString &name) {
    return model_.chooseServer(name);
}

QCoro::QmlTask ModelSurface::selectSub(const QString &key) {
    return model_.selectSub(key);
}

QCoro::QmlTask ModelSurface::addKey(const QString &text) {
    return message(model_.addKey(text));
}

QCoro::QmlTask ModelSurface::deleteLocal(const QString &id) {
    return model_.deleteLocal(id);
}

QVariant ModelSurface::parseKeyInput(const QString &text) const {
    const auto input = tessaro::parseKeyInput(text);
    // QML receives null for text that is not a key, otherwise {kind, value}. The kinds array is
    // indexed by the enum's integer value, so its order must follow the enumerators.
    if (!input) return QVariant::fromValue(nullptr);
    static const char *const kinds[] = {"accountKey", "subscriptionUrl", "links"};
    return QVariantMap{{"kind", QString::fromLatin1(kinds[int(input->kind)])}, {"value", input->value}};
}

QCoro::QmlTask ModelSurface::startLink(bool registering, bool google) {
    return message(model_.startLink(registering, google));
}

QString ModelSurface::linkURL() const {
    return model_.link() ? model_.linkURL(*model_.link()) : QString();
}

void ModelSurface::cancelLink() {
    model_.cancelLink();
}

QCoro::QmlTask ModelSurface::logout() {
    return model_.logout();
}

void ModelSurface::guest() {
    model_.setGuest(true);
    model_.setOnboarding(false);
}

QCoro::QmlTask ModelSurface::history() {
    // Demonstration scenes never reach the website.
    return [](bool demo) -> QCoro::Task<QVariantMap> {
        ApiResult<QList<Order>> orders = demoOrders();
        // The demo orders are computed first and replaced only outside demonstration runs; a
        // failed request returns an empty list together with the error text.
        if (!demo) orders = co_await API::history();
        if (!orders) co_return QVariantMap{{"orders", QVariantList()}, {"error", orders.error().text()}};
        QVariantList list;
        for (const auto &order : *orders)
            list << order.toJson().toVariantMap();
        co_return QVariantMap{{"orders", list}, {"error", QString()}};
    }(model_.isDemo());
}

QCoro::QmlTask ModelSurface::buy(const QString &plan) {
    return model_.buy(plan);
}

QCoro::QmlTask ModelSurface::addApps(const QStringList &names) {
    return model_.addApps(names);
}

QCoro::QmlTask ModelSurface::remove(const QString &app) {
    return model_.remove(app);
}

QCoro::QmlTask ModelSurface::addSite(const QString &text) {
    return message(model_.addSite(text));
}

QCoro::QmlTask ModelSurface::removeSite(const QString &site) {
    return model_.removeSite(site);
}

void ModelSurface::refreshCores() {
    model_.refreshCores();
}

QCoro::QmlTask ModelSurface::uninstall() {
    return model_.uninstall();
}

void ModelSurface::setModal(int kind, const QString &url) {
    // valueToKey returns null for any integer that is not a Modal enumerator, so a stray number
    // from QML is ignored.
    if (!QMetaEnum::fromType<AppModel::Modal>().valueToKey(kind)) return;
    const auto modal = AppModel::Modal(kind);
    // Only the Qr sheet keeps the url; every other modal gets an empty one.
    model_.setModal(AppModel::ModalSheet{modal, modal == AppModel::Modal::Qr ? url : QString()});
}

void ModelSurface::clearModal() {
    model_.setModal(std::nullopt);
}

void ModelSurface::clearUpdate() {
    model_.setUpdate(std::nullopt);
}

QCoro::QmlTask ModelSurface::checkForUpdates() {
    return model_.checkForUpdates();
}

QCoro::QmlTask ModelSurface::installUpdate() {
    return message(model_.installUpdate());
}

void ModelSurface::openLink(const QString &url) const {
    model_.openLink(url);
}

void ModelSurface::openSupport() const {
    model_.openLink(links::support());
}

void ModelSurface::openSite() const {
    model_.openLink(links::site());
}

QString ModelSurface::clipboardText() const {
    return QGuiApplication::clipboard()->text();
}

void ModelSurface::copyText(const QString &text) const {
    QGuiApplication::clipboard()->setText(text);
}

QString ModelSurface::qrSource(const QString &text) const {
    // The base64url id keeps '#', '?', '%' and '/' in the text from breaking the image address.
    return QStringLiteral("image://qr/") + imageId(text);
}

QString ModelSurface::appIconSource(const QString &icon) const {
    // An empty Icon value gives an empty source, so no image is requested and the generic program
    // icon is not shown.
    return icon.isEmpty() ? QString() : QStringLiteral("image://appicon/") + imageId(icon);
}

bool ModelSurface::runCommand(const QString &id) {
    return commands_.run(id);
}

} // namespace tessaro
