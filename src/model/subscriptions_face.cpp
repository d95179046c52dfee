/*
 * Exposes the model's subscriptions to the views as maps built from each Sub's JSON form. The maps
 * are recomputed on every read, not cached. In the list and the current record, a local
 * subscription also gets a quota line taken from the stored subscription's info; the account list
 * uses the plain record. All properties share one changed signal, passed on from subsChanged.
 */
#include "subscriptions_face.h"

#include "app_model.h"

#include "core/sub_info.h"

namespace tessaro {

namespace {

QVariantMap record(const Sub &sub) {
    return sub.toJson().toVariantMap();
}

// A stored subscription also shows what its server said of traffic and expiry ("quota").
QVariantMap record(const Sub &sub, const QList<LocalSub> &locals, qint64 nowMs) {
    QVariantMap map = record(sub);
    // The quota comes from the last stored local subscription, the same one localSub presents.
    if (sub.local.value_or(false) && !locals.isEmpty())
        map.insert(QStringLiteral("quota"), quotaLine(locals.last().info, nowMs));
    return map;
}

} // namespace

SubscriptionsFace::SubscriptionsFace(const AppModel &model)
    : model_(model) {
    connect(&model, &AppModel::subsChanged, this, &SubscriptionsFace::changed);
}

QVariantList SubscriptionsFace::list() const {
    QVariantList list;
    for (const auto &sub : model_.subs())
        list << record(sub, model_.localSubs(), model_.clock().nowMs());
    return list;
}

QVariantList SubscriptionsFace::accountSubs() const {
    QVariantList list;
    for (const auto &sub : model_.realSubs())
        list << record(sub);
    return list;
}

QVariantMap SubscriptionsFace::current() const {
    const auto sub = model_.currentSub();
    // Gives an empty map when no subscription is current.
    return sub ? record(*sub, model_.localSubs(), model_.clock().nowMs()) : QVariantMap();
}

QString SubscriptionsFace::currentKey() const {
    const auto sub = model_.currentSub();
    return sub ? sub->key : QString();
}

bool SubscriptionsFace::canSwitch() const {
    return model_.canSwitchSub();
}

} // namespace tessaro
