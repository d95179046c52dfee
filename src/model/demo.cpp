// Demonstration mode: sample data for screenshots instead of anything loaded or stored.

#include "app_model.h"

#include "core/subscription.h"

#include <QMetaEnum>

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
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

} // namespace

void AppModel::demo(const QString &scene) {
    const qint64 now = clock_.nowMs();
    Sub account{QStringLiteral("DEMO-0000-0000-0001"),
                QStringLiteral("https://example.com/sub/demo"),
                double(now + 24 * kDayMs),
                false,
                QStringLiteral("Tessaro"),
                std::nullopt};
    setMe(Me{QStringLiteral("demo"),
             QStringLiteral("demo@example.com"),
             QStringLiteral("user"),
             std::nullopt,
             {account}});
    setRealSubs(me_->subs);
    const bool both = scene.startsWith(QLatin1String("both"));
    if (both)
        setLocalSubs({LocalSub{QStringLiteral("demo"), QStringLiteral("example.org · 4 сервера"),
                               QStringLiteral("https://example.org/sub/demo"), double(now - 3 * kDayMs)}});
    setSelectedKey(scene == QLatin1String("bothlocal") ? QStringLiteral("LOCAL:demo")
                                                       : QStringLiteral("ACCOUNT"));

    ServerList servers;
    QHash<QString, int> pings;
    int index = 0;
    for (const char *link : kSampleLinks) {
        const auto doc = vlessToConfig(QString::fromLatin1(link));
        if (!doc) continue;
        auto server = std::make_shared<const ServerConfig>(*doc, index);
        pings.insert(server->name, kSamplePings[index]);
        servers << server;
        ++index;
    }
    setServers(servers);
    serversFor_ = currentSub() ? currentSub()->sub : QString();
    assign(pings_, pings, &AppModel::pingsChanged);
    assign(pingDone_, true, &AppModel::pingDoneChanged);

    setOnboarding(scene == QLatin1String("intro"));
    bool ok = false;
    const int tab = QMetaEnum::fromType<Tab>().keyToValue(scene.toLatin1().constData(), &ok);
    if (ok) setTab(Tab(tab));
    if (scene == QLatin1String("lightsubs") || scene == QLatin1String("bothsubs")) setTab(Tab::subs);
    if (scene == QLatin1String("lowsettings")) setTab(Tab::settings);
    if (scene.contains(QLatin1String("light"))) setTheme(ThemeChoice::light);
    if (scene.startsWith(QLatin1String("low"))) setLowPower(true);
    if (scene == QLatin1String("mini")) setView(WinView::mini);
    if (scene == QLatin1String("sheet")) setSheetOpen(true);
    if (scene == QLatin1String("lighton")) {
        setVpnState(VpnState::on);
        connectedAt_ = clock_.now().addSecs(-(42 * 60 + 17));
        emit connectedAtChanged();
        assign(down_, 1.8e6, &AppModel::downChanged);
        assign(up_, 2.4e5, &AppModel::upChanged);
        assign(total_, 3.1e8, &AppModel::totalChanged);
    }
}

} // namespace tessaro
