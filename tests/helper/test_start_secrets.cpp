// The per-start secrets added to the builders' documents.

#include "core/core_config.h"
#include "helper/start_secrets.h"
#include "qt_print.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

QJsonObject withTag(const QJsonArray &array, const char *tag) {
    for (const auto &entry : array)
        if (entry.toObject().value("tag") == QLatin1String(tag)) return entry.toObject();
    return {};
}

TEST(StartSecrets, BothDocumentsShareAFreshLoginAndTheControlSecret) {
    const QJsonObject server{{"outbounds", QJsonArray{QJsonObject{{"tag", "proxy"}, {"protocol", "vless"}}}}};
    const QJsonObject builtXray = buildXray(server, {});
    const QJsonObject builtSingbox = buildSingbox(Settings{}, {"203.0.113.5"});

    QStringList seen;
    for (int start = 0; start < 2; ++start) {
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
        const QJsonObject clashApi = singbox.value("experimental").toObject().value("clash_api").toObject();
        EXPECT_EQ(clashApi.value("external_controller"), "127.0.0.1:9090");
        const QString control = clashApi.value("secret").toString();
        EXPECT_EQ(Helper::controlSecret(), control);

        // The HTTP inbound stays as built; nothing else in the documents changes.
        EXPECT_EQ(withTag(xray.value("inbounds").toArray(), "http"),
                  withTag(builtXray.value("inbounds").toArray(), "http"));
        EXPECT_EQ(xray.value("outbounds"), builtXray.value("outbounds"));
        EXPECT_EQ(singbox.value("route"), builtSingbox.value("route"));

        for (const QString &secret : {user, pass, control}) {
            EXPECT_GE(secret.size(), 32) << "at least 24 random bytes";
            EXPECT_FALSE(seen.contains(secret)) << "a secret was repeated";
            seen << secret;
        }
    }
}

} // namespace
} // namespace tessaro
