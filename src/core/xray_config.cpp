// buildXray: the chosen server's document with our local inbounds and the direct-site rules.

#include "core_config.h"
#include "json_util.h"
#include "protocol/service_protocol.h"
#include "site_pattern.h"

#include <QJsonArray>

namespace tessaro {

namespace {

QJsonObject sniffing() {
    return {
        {"enabled", true},
        {"destOverride", QJsonArray{"http", "tls", "quic"}},
        {"routeOnly", true},
    };
}

// Both inbounds listen on the core loopback address with the same sniffing block; the socks one
// takes UDP and no authentication.
QJsonArray localInbounds() {
    const QJsonObject socks{
        {"tag", "socks"},
        {"protocol", "socks"},
        {"listen", protocol::coreLoopback},
        {"port", protocol::xraySocksPort},
        {"settings", QJsonObject{{"udp", true}, {"auth", "noauth"}}},
        {"sniffing", sniffing()},
    };
    const QJsonObject http{
        {"tag", "http"},
        {"protocol", "http"},
        {"listen", protocol::coreLoopback},
        {"port", protocol::xrayHttpPort},
        {"sniffing", sniffing()},
    };
    return {socks, http};
}

// The selector strings of a balancer; a missing or mistyped selector selects nothing.
QStringList selectorOf(const QJsonObject &balancer) {
    // A selector that is not an array, or holds any non-string item, selects nothing, so such a
    // balancer gets no fallback.
    const QJsonValue selector = balancer.value("selector");
    if (!selector.isArray()) return {};
    QStringList prefixes;
    for (const QJsonValue &item : selector.toArray()) {
        if (!item.isString()) return {};
        prefixes.append(item.toString());
    }
    return prefixes;
}

std::optional<QString> firstTagMatching(const QJsonArray &outbounds, const QStringList &prefixes) {
    // The first outbound in document order whose tag starts with any prefix wins; outbounds
    // without a string tag, including non-objects, are skipped.
    for (const QJsonValue &outbound : outbounds) {
        const QJsonValue tag = outbound.toObject().value("tag");
        if (!tag.isString()) continue;
        const QString name = tag.toString();
        for (const QString &prefix : prefixes)
            if (name.startsWith(prefix)) return name;
    }
    return std::nullopt;
}

// Balancers without a fallback get the first outbound their selector picks, so that Xray has
// somewhere to send traffic before its observatory has measured anything.
void addBalancerFallbacks(QJsonObject &document) {
    const QJsonValue routingValue = document.value("routing");
    if (!routingValue.isObject()) return;
    QJsonObject routing = routingValue.toObject();
    const QJsonValue balancersValue = routing.value("balancers");
    if (!balancersValue.isArray()) return;
    QJsonArray balancers = balancersValue.toArray();
    // A single non-object balancer leaves the whole routing section untouched.
    for (const QJsonValue &balancer : balancers)
        if (!balancer.isObject()) return;

    const QJsonArray outbounds = document.value("outbounds").toArray();
    for (qsizetype i = 0; i < balancers.size(); ++i) {
        QJsonObject balancer = balancers.at(i).toObject();
        // A fallback already set in the server document is kept.
        if (balancer.contains("fallbackTag")) continue;
        if (auto tag = firstTagMatching(outbounds, selectorOf(balancer))) {
            balancer.insert("fallbackTag", *tag);
            balancers.replace(i, balancer);
        }
    }
    // QJsonObject and QJsonArray hold values, so the edited copies must be written back up to the
    // document.
    routing.insert("balancers", balancers);
    document.insert("routing", routing);
}

bool hasDirectOutbound(const QJsonArray &outbounds) {
    for (const QJsonValue &outbound : outbounds)
        if (outbound.toObject().value("tag") == QJsonValue("direct")) return true;
    return false;
}

// The direct sites are routed to "direct" ahead of every rule of the server document.
void addDirectSites(QJsonObject &document, const QStringList &sites) {
    QJsonArray outbounds = document.value("outbounds").toArray();
    // The rules below send traffic to "direct", so a freedom outbound with that tag is added when
    // the document has none.
    if (!hasDirectOutbound(outbounds))
        outbounds.append(QJsonObject{{"tag", "direct"}, {"protocol", "freedom"}});
    document.insert("outbounds", outbounds);

    QJsonArray domains;
    QJsonArray addresses;
    for (const QString &site : sites) {
        if (isIPv4Site(site))
            addresses.append(site);
        else
            domains.append(QStringLiteral("domain:") + site);
    }

    QJsonArray rules;
    if (!domains.isEmpty())
        rules.append(QJsonObject{{"type", "field"}, {"domain", domains}, {"outboundTag", "direct"}});
    if (!addresses.isEmpty())
        rules.append(QJsonObject{{"type", "field"}, {"ip", addresses}, {"outboundTag", "direct"}});

    QJsonObject routing = document.value("routing").toObject();
    // The server document's rules are appended after the new ones, which keeps the direct sites
    // first.
    for (const QJsonValue &rule : routing.value("rules").toArray())
        rules.append(rule);
    routing.insert("rules", rules);
    document.insert("routing", routing);
}

} // namespace

QJsonObject buildXray(const QJsonObject &serverDocument, const QStringList &directSites) {
    // The server document is deep-copied, so the caller's object is not changed.
    QJsonObject document = deepCopy(serverDocument);

    for (const char *key : {"remarks", "api", "stats", "policy"})
        document.remove(QLatin1String(key));
    // The log section and the inbounds are replaced outright, whatever the server document held.
    document.insert("log", QJsonObject{{"loglevel", "warning"}});
    document.insert("inbounds", localInbounds());

    const QJsonValue observatory = document.value("observatory");
    // enableConcurrency is set only on an observatory the document already has; none is created.
    if (observatory.isObject()) {
        QJsonObject updated = observatory.toObject();
        updated.insert("enableConcurrency", true);
        document.insert("observatory", updated);
    }

    addBalancerFallbacks(document);
    // With no direct sites, no direct outbound or rules are added.
    if (!directSites.isEmpty()) addDirectSites(document, directSites);
    return document;
}

} // namespace tessaro
