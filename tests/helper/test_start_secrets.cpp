// The per-start secrets added to the builders' documents.

#include "core/core_config.h"
#include "core/json_util.h"
#include "core/subscription.h"
#include "document_rules.h"
#include "documents.h"
#include "helper/start_secrets.h"
#include "qt_print.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Returns the first entry with the given tag, or an empty object when none has it, so a missing
// entry fails the later checks instead of crashing.
QJsonObject withTag(const QJsonArray &array, const char *tag) {
    for (const auto &entry : array)
        if (entry.toObject().value("tag") == QLatin1String(tag)) return entry.toObject();
    return {};
}

// Two rounds from the same built documents. Each round must put one account on xray's socks and
// http inbounds and the same login on sing-box's proxy outbound, keep ports 10808 and 10809, and
// leave outbounds, route and experimental unchanged. All four secrets from the two rounds must
// differ and be at least 32 characters long.
TEST(StartSecrets, BothInboundsAndTheProxyShareAFreshLogin) {
    const QJsonObject server{{"outbounds", QJsonArray{QJsonObject{{"tag", "proxy"}, {"protocol", "vless"}}}}};
    const QJsonObject builtXray = buildXray(server, {});
    const QJsonObject builtSingbox = buildSingbox(Settings{}, {"203.0.113.5"});

    QStringList seen;
    for (int start = 0; start < 2; ++start) {
        // Copies are taken each round, so the second round starts without the first round's
        // secrets.
        QJsonObject xray = builtXray, singbox = builtSingbox;
        Helper::addStartSecrets(xray, singbox);

        const QJsonObject socks = withTag(xray.value("inbounds").toArray(), "socks");
        EXPECT_EQ(socks.value("port"), 10808) << "the builders' inbound is kept";
        EXPECT_EQ(socks.value("settings").toObject().value("auth"), "password");
        EXPECT_EQ(socks.value("settings").toObject().value("udp"), true);
        const QJsonArray accounts = socks.value("settings").toObject().value("accounts").toArray();
        ASSERT_EQ(accounts.size(), 1);
        const QString user = accounts[0].toObject().value("user").toString();
        const QString pass = accounts[0].toObject().value("pass").toString();

        const QJsonObject proxy = withTag(singbox.value("outbounds").toArray(), "proxy");
        EXPECT_EQ(proxy.value("username").toString(), user);
        EXPECT_EQ(proxy.value("password").toString(), pass);
        EXPECT_EQ(proxy.value("server_port"), 10808);
        // The HTTP inbound takes the same login; the control secret is the service's business.
        const QJsonObject http = withTag(xray.value("inbounds").toArray(), "http");
        EXPECT_EQ(http.value("port"), 10809);
        EXPECT_EQ(http.value("settings").toObject().value("accounts").toArray(), accounts);
        EXPECT_EQ(singbox.value("experimental"), builtSingbox.value("experimental"));
        // Nothing else in the documents changes.
        EXPECT_EQ(xray.value("outbounds"), builtXray.value("outbounds"));
        EXPECT_EQ(singbox.value("route"), builtSingbox.value("route"));

        for (const QString &secret : {user, pass}) {
            EXPECT_GE(secret.size(), 32) << "at least 24 random bytes";
            EXPECT_FALSE(seen.contains(secret)) << "a secret was repeated";
            seen << secret;
        }
    }
}

// What the application sends for real servers passes the service's allow-lists unchanged in
// meaning: nothing the builders make is refused.
TEST(StartSecrets, BuiltDocumentsPassTheServicesAllowLists) {
    // One link per kind the builders handle: tls over tcp, ws, grpc and xhttp, and reality with
    // the vision flow.
    const char *links[] = {
        "vless://"
        "6a3b1f0e-8f44-4b5e-9d7a-2c1e5f0a9b31@203.0.113.5:443?security=tls&sni=a.example&type=tcp#tcp",
        "vless://"
        "6a3b1f0e-8f44-4b5e-9d7a-2c1e5f0a9b31@a.example:443?security=tls&type=ws&path=%2Fws&host=a.example#"
        "ws",
        "vless://"
        "6a3b1f0e-8f44-4b5e-9d7a-2c1e5f0a9b31@a.example:443?security=tls&type=grpc&serviceName=g#grpc",
        "vless://"
        "6a3b1f0e-8f44-4b5e-9d7a-2c1e5f0a9b31@a.example:443?security=reality&pbk=cGJr&sid=ab&fp=chrome&"
        "sni=b.example&type=tcp&flow=xtls-rprx-vision#reality",
        "vless://"
        "6a3b1f0e-8f44-4b5e-9d7a-2c1e5f0a9b31@a.example:443?security=tls&type=xhttp&path=%2Fx&mode=auto#"
        "xhttp",
    };
    Settings settings;
    settings.excludedApps = {"Steam", "telegram-desktop"};
    settings.directSites = {"example.org", "10.1.2.3"};
    // Each link is built with the excluded apps and direct sites and given its secrets. It then
    // goes through the service's own parse and adjust steps before the refusal checks, so the
    // documents are judged as the service would see them.
    for (const char *link : links) {
        SCOPED_TRACE(link);
        const auto server = vlessToConfig(QString::fromLatin1(link));
        ASSERT_TRUE(server);
        QJsonObject xray = buildXray(*server, settings.directSites);
        QJsonObject singbox = buildSingbox(settings, {"203.0.113.5"}, {"tessaro-core", true});
        Helper::addStartSecrets(xray, singbox);

        auto xrayDoc = svc::parseDocument(jsonString(xray).toStdString());
        auto singboxDoc = svc::parseDocument(jsonString(singbox).toStdString());
        ASSERT_TRUE(xrayDoc && singboxDoc);
        svc::adjustXray(*xrayDoc);
        svc::adjustSingbox(*singboxDoc, "127.0.0.1:9090");
        EXPECT_EQ(svc::refusedXrayKey(*xrayDoc), std::nullopt);
        EXPECT_EQ(svc::refusedSingboxKey(*singboxDoc), std::nullopt);
        // Even after the service's adjustment with a control address, clash_api holds no secret
        // key.
        EXPECT_FALSE((*singboxDoc)["experimental"]["clash_api"].contains("secret"));
    }
}

} // namespace
} // namespace tessaro
