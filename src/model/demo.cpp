// Demonstration mode: sample data for screenshots instead of anything loaded or stored.
//
// Scenes: the tab names (vpn, subs, telegram, settings, account); intro, intro2, intro3 and introwait
// (the onboarding screens); mini; sheet (the server list open); on, connecting, error (a service
// error), expired (the account's subscription ran out), nosub (nothing to connect with); both,
// bothlocal, bothsubs (an account and a local subscription); low, lowsettings (low-power mode);
// nocores, nocoressettings (no core found: the error, and the settings row); modal-<kind> (each sheet
// and alert of the Modal enum); admin (the password-dialog announcement);
// vpn-on-low-power and vpn-on-animated (connected, without and with the animated background);
// blocked, blockedsettings (the tunnel gave up and "Блокировать интернет без VPN" keeps the internet
// closed; the VPN page and the settings page); servers-<count> (the server list open with that many
// servers, for the benchmarks); mixed (a local subscription with its traffic and expiry, servers of every
// protocol, one skipped); light, lighton, lightsubs, bothlight, and light-<any scene> for the light theme.

#include "app_model.h"
#include "enum_names.h"

#include "core/subscription.h"
#include "helper/core_sources.h"
#include "helper/helper.h"

#include <iterator>

namespace tessaro {
namespace {

// Documentation addresses only: nothing here can reach a real server.
const char *const kSampleLinks[] = {
    "vless://"
    "00000000-0000-4000-8000-000000000001@192.0.2.10:443?type=tcp&security=reality&sni=example.com&fp=chrome&"
    "pbk=AAAA&sid=01#%F0%9F%87%A9%F0%9F%87%AA%20%D0%93%D0%B5%D1%80%D0%BC%D0%B0%D0%BD%D0%B8%D1%8F",
    "vless://"
    "00000000-0000-4000-8000-000000000002@198.51.100.20:443?type=grpc&serviceName=g&security=reality&sni="
    "example.com&fp=chrome&pbk=AAAA&sid=02#%F0%9F%87%B3%F0%9F%87%B1%20%D0%9D%D0%B8%D0%B4%D0%B5%D1%80%D0%BB%"
    "D0%B0%D0%BD%D0%B4%D1%8B",
    "vless://"
    "00000000-0000-4000-8000-000000000003@203.0.113.30:443?type=tcp&security=tls&sni=example.net#%F0%9F%87%"
    "AB%F0%9F%87%AE%20%D0%A4%D0%B8%D0%BD%D0%BB%D1%8F%D0%BD%D0%B4%D0%B8%D1%8F",
    "vless://"
    "00000000-0000-4000-8000-000000000004@192.0.2.40:8443?type=ws&path=%2Fws&security=tls&sni=example.org#%"
    "F0%9F%87%BA%F0%9F%87%B8%20%D0%A1%D0%A8%D0%90",
};
const int kSamplePings[] = {38, 54, 71, 142};
// The "mixed" scene's servers: one of each protocol besides vless.
const char *const kMixedLinks[] = {
    "vmess://"
    "eyJ2IjoiMiIsInBzIjoi8J+"
    "HrvCfh7kg0JjRgtCw0LvQuNGPIiwiYWRkIjoiMjAzLjAuMTEzLjUwIiwicG9ydCI6IjQ0MyIsImlkIjoiMDAwMDAw"
    "MDAtMDAwMC00MDAwLTgwMDAtMDAwMDAwMDAwMDA1IiwibmV0Ijoid3MiLCJwYXRoIjoiL3YiLCJ0bHMiOiJ0bHMifQ",
    "trojan://"
    "demo@192.0.2.60:443?sni=example.com#%F0%9F%87%AF%F0%9F%87%B5%20%D0%AF%D0%BF%D0%BE%D0%BD%D0%B8%D1%8F",
    "ss://"
    "YWVzLTEyOC1nY206ZGVtbw@198.51.100.70:8388#%F0%9F%87%B8%F0%9F%87%AC%20%D0%A1%D0%B8%D0%BD%D0%B3%D0%B0%D0%"
    "BF%D1%83%D1%80",
    "hysteria2://demo@203.0.113.80:443#skipped",
};
// What a provider's headers say of the demonstration's local subscription.
SubInfo demoSubInfo(qint64 nowMs) {
    constexpr qint64 gib = qint64(1) << 30;
    return SubInfo{qint64(1.1 * double(gib)),
                   qint64(11.2 * double(gib)),
                   100 * gib,
                   (nowMs + 18 * 24LL * 3600 * 1000) / 1000,
                   QStringLiteral("Мой провайдер"),
                   12};
}
constexpr qint64 kDayMs = 24LL * 3600 * 1000;
const char *const kErrorCode = "server_unreachable";

} // namespace

void AppModel::demo(const QString &requested) {
    QString scene = requested;
    const bool light = scene.startsWith(QLatin1String("light-")) || scene.contains(QLatin1String("light"));
    if (scene.startsWith(QLatin1String("light-"))) scene = scene.mid(6);

    const qint64 now = clock_.nowMs();
    const bool noSub = scene == QLatin1String("nosub");
    const double expires =
        scene == QLatin1String("expired") ? double(now - 2 * kDayMs) : double(now + 24 * kDayMs);
    Sub account{QStringLiteral("DEMO-0000-0000-0001"),
                QStringLiteral("https://example.com/sub/demo"),
                expires,
                false,
                QStringLiteral("Tessaro"),
                std::nullopt};
    QList<Sub> accountSubs;
    if (!noSub) accountSubs << account;
    setMe(Me{QStringLiteral("demo"), QStringLiteral("demo@example.com"), QStringLiteral("user"), std::nullopt,
             accountSubs});
    setRealSubs(me_->subs);
    const bool mixed = scene == QLatin1String("mixed");
    if (scene.startsWith(QLatin1String("both")) || mixed)
        setLocalSubs({LocalSub{QStringLiteral("demo"), QStringLiteral("example.org · 4 сервера"),
                               QStringLiteral("https://example.org/sub/demo"), double(now - 3 * kDayMs),
                               demoSubInfo(now)}});
    if (noSub)
        setSelectedKey(std::nullopt);
    else
        setSelectedKey(scene == QLatin1String("bothlocal") || mixed ? QStringLiteral("LOCAL:demo")
                                                                    : QStringLiteral("ACCOUNT"));

    // servers-<count> repeats the samples under numbered names; every other scene shows each once.
    const bool manyServers = scene.startsWith(QLatin1String("servers-"));
    const int count = manyServers ? scene.mid(8).toInt() : (noSub ? 0 : int(std::size(kSampleLinks)));
    ServerList servers;
    QHash<QString, int> pings;
    for (int index = 0; index < count; ++index) {
        const int sample = index % int(std::size(kSampleLinks));
        QString link = QString::fromLatin1(kSampleLinks[sample]);
        if (manyServers) link += QStringLiteral("%20") + QString::number(index + 1);
        const auto doc = vlessToConfig(link);
        if (!doc) continue;
        auto server = std::make_shared<const ServerConfig>(*doc, index);
        pings.insert(server->name, kSamplePings[sample]);
        servers << server;
    }
    if (mixed) {
        const auto body =
            readSubscription(QString::fromLatin1(kSampleLinks[0]) + QLatin1Char('\n') +
                             QStringList(std::begin(kMixedLinks), std::end(kMixedLinks)).join(u'\n'));
        servers = body->servers;
        for (qsizetype i = 0; i < servers.size(); ++i)
            pings.insert(servers[i]->name, kSamplePings[i % int(std::size(kSamplePings))]);
        assign(serversNote_, body->note(), &AppModel::serversNoteChanged);
    }
    demoServers_ = servers;
    setServers(servers);
    serversFor_ = currentSub() ? currentSub()->sub : QString();
    assign(pings_, pings, &AppModel::pingsChanged);
    assign(pingDone_, true, &AppModel::pingDoneChanged);

    // The stored look of this computer does not leak into the pictures.
    setTheme(light ? ThemeChoice::Light : ThemeChoice::Dark);
    setLowPower(scene.startsWith(QLatin1String("low")) || scene == QLatin1String("vpn-on-low-power"));
    setView(scene == QLatin1String("mini") ? WinView::Mini : WinView::Full);

    const bool intro = scene.startsWith(QLatin1String("intro"));
    setOnboarding(intro);
    if (scene == QLatin1String("intro2")) setIntroStep(2);
    if (scene == QLatin1String("intro3") || scene == QLatin1String("introwait")) setIntroStep(3);
    if (scene == QLatin1String("introwait"))
        setLink(LinkStart{QStringLiteral("482913"), QStringLiteral("demo"),
                          QStringLiteral("https://example.com/lk?link=482913")});

    setTab(enumFromName<Tab>(scene).value_or(Tab::Vpn));
    if (scene == QLatin1String("lightsubs") || scene == QLatin1String("bothsubs")) setTab(Tab::Subs);
    if (scene == QLatin1String("lowsettings") || scene == QLatin1String("blockedsettings"))
        setTab(Tab::Settings);
    if (scene == QLatin1String("sheet") || manyServers || mixed) setSheetOpen(true);

    if (scene == QLatin1String("lighton") || scene == QLatin1String("on") ||
        scene.startsWith(QLatin1String("vpn-on-"))) {
        setVpnState(VpnState::On);
        connectedAt_ = clock_.now().addSecs(-(42 * 60 + 17));
        emit connectedAtChanged();
        assign(down_, 1.8e6, &AppModel::downChanged);
        assign(up_, 2.4e5, &AppModel::upChanged);
        assign(total_, 3.1e8, &AppModel::totalChanged);
    }
    if (scene == QLatin1String("connecting") || scene == QLatin1String("admin"))
        setVpnState(VpnState::Connecting);
    if (scene == QLatin1String("error")) {
        const HelperError error{QString::fromLatin1(kErrorCode), std::nullopt};
        setVpnState(VpnState::Error);
        assign(vpnError_, errorText(error), &AppModel::vpnErrorChanged);
        assign(vpnErrorCode_, error.code, &AppModel::vpnErrorCodeChanged);
    }
    if (scene.startsWith(QLatin1String("blocked"))) {
        setVpnState(VpnState::Error);
        assign(vpnError_, QStringLiteral("VPN остановился (sing-box). "), &AppModel::vpnErrorChanged);
        setBlockWithoutVpn(true);
        setInternetBlocked(true);
    }
    // nocores: neither core anywhere, on the VPN page; nocoressettings: the same on the settings page.
    const bool noCores = scene.startsWith(QLatin1String("nocores"));
    QList<Helper::CoreInfo> cores{{QStringLiteral("Xray"), QStringLiteral("26.3.27"), true, false, {}},
                                  {QStringLiteral("sing-box"), QStringLiteral("1.14.2"), true, false, {}}};
    if (noCores)
        for (auto &core : cores)
            core = Helper::CoreInfo{core.title, {}, false, false, {}};
    cores_ = Helper::coresSummary(cores);
    coresMissing_ = noCores;
    emit coresChanged();
    if (noCores) {
        const HelperError error = Helper::coresMissing({QStringLiteral("xray"), QStringLiteral("sing-box")});
        setVpnState(VpnState::Error);
        assign(vpnError_, errorText(error), &AppModel::vpnErrorChanged);
        assign(vpnErrorCode_, error.code, &AppModel::vpnErrorCodeChanged);
    }
    if (scene == QLatin1String("nocoressettings")) setTab(Tab::Settings);
    if (scene == QLatin1String("admin"))
        assign(adminPrompt_, QString::fromUtf8(Helper::kInstallPrompt), &AppModel::adminPromptChanged);

    if (scene.startsWith(QLatin1String("modal-"))) {
        if (const auto modal = enumFromName<Modal>(QStringView(scene).mid(6)))
            setModal(ModalSheet{*modal, *modal == Modal::Qr ? account.sub : QString()});
    }
}

QList<Order> demoOrders() {
    const double day = 24 * 3600 * 1000.0;
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    return {
        Order{"d1", now - 3 * day, "Год", 699, "sbp", "paid", std::nullopt},
        Order{"d2", now - 40 * day, "Месяц", 349.99, "card", "pending", QStringLiteral("X")},
        Order{"d3", now - 400 * day, "2 недели", 99, "stars", "issue_failed", std::nullopt},
    };
}

} // namespace tessaro
