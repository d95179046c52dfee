// Building both core documents for a typical entry: one server with a balancer, 50 direct sites,
// 20 excluded programs. Target: well under 1 ms for the pair.

#include "core/core_config.h"
#include "core/json_util.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

using namespace tessaro;

// Three VLESS outbounds over TCP with Reality come first, then freedom and blackhole outbounds.
// The balancer's selector and the observatory's subjectSelector both give "proxy", the prefix the
// three proxy tags share, and one rule sends all TCP and UDP traffic to the balancer.
QJsonObject serverDocument() {
    QJsonArray outbounds;
    for (const char *tag : {"proxy-nl", "proxy-de", "proxy-fi"}) {
        // mid(6) drops the six characters of "proxy-", so the tag "proxy-de" gives the address
        // "de.example.net".
        outbounds.append(QJsonObject{
            {"tag", tag},
            {"protocol", "vless"},
            {"settings",
             QJsonObject{{"vnext",
                          QJsonArray{QJsonObject{
                              {"address", QString(tag).mid(6) + ".example.net"},
                              {"port", 443},
                              {"users", QJsonArray{QJsonObject{{"id", "0b6bb7b4-1d23-4d5e-9a3c-5a1e2f6c7d88"},
                                                               {"encryption", "none"},
                                                               {"flow", "xtls-rprx-vision"}}}}}}}}},
            {"streamSettings",
             QJsonObject{
                 {"network", "tcp"},
                 {"security", "reality"},
                 {"realitySettings", QJsonObject{{"serverName", "www.example.com"},
                                                 {"publicKey", "Z84J2IelR9ch3k8VtlVhhs5ycBUlXA7wHBWcBrjqnAw"},
                                                 {"shortId", "6ba85179e30d4fc2"},
                                                 {"fingerprint", "chrome"}}}}},
        });
    }
    outbounds.append(QJsonObject{{"tag", "direct"}, {"protocol", "freedom"}});
    outbounds.append(QJsonObject{{"tag", "block"}, {"protocol", "blackhole"}});
    // The remarks are Cyrillic, so serialization works on non-ASCII text as it would for a real
    // entry.
    return {
        {"remarks", "Европа"},
        {"outbounds", outbounds},
        {"routing",
         QJsonObject{
             {"balancers", QJsonArray{QJsonObject{{"tag", "auto"}, {"selector", QJsonArray{"proxy"}}}}},
             {"rules",
              QJsonArray{QJsonObject{{"type", "field"}, {"network", "tcp,udp"}, {"balancerTag", "auto"}}}}}},
        {"observatory", QJsonObject{{"subjectSelector", QJsonArray{"proxy"}}, {"probeInterval", "1m"}}},
        {"dns", QJsonObject{{"servers", QJsonArray{"1.1.1.1"}}}},
    };
}

Settings typicalSettings() {
    Settings settings;
    for (int i = 0; i < 19; ++i)
        settings.excludedApps.append(QString("program-%1.bin").arg(i));
    settings.excludedApps.append("steam");
    for (int i = 0; i < 40; ++i)
        settings.directSites.append(QString("site%1.example.ru").arg(i));
    for (int i = 0; i < 10; ++i)
        settings.directSites.append(QString("10.0.%1.1").arg(i));
    return settings;
}

void BM_BuildBothDocuments(benchmark::State &state) {
    const QJsonObject server = serverDocument();
    const Settings settings = typicalSettings();
    const QStringList bypass{"203.0.113.7", "203.0.113.8", "203.0.113.9"};
    for (auto _ : state) {
        const QString xray = jsonString(buildXray(server, settings.directSites));
        const QString singbox = jsonString(buildSingbox(settings, bypass));
        // Using the summed sizes keeps both strings observable, so neither build can be optimized
        // away.
        benchmark::DoNotOptimize(xray.size() + singbox.size());
    }
}
BENCHMARK(BM_BuildBothDocuments)->Unit(benchmark::kMicrosecond);

// Times buildXray alone, without serialization, on the same server document and direct sites.
void BM_BuildXray(benchmark::State &state) {
    const QJsonObject server = serverDocument();
    const QStringList sites = typicalSettings().directSites;
    for (auto _ : state)
        benchmark::DoNotOptimize(buildXray(server, sites));
}
BENCHMARK(BM_BuildXray)->Unit(benchmark::kMicrosecond);

// Times buildSingbox alone, without serialization, with the same settings and bypass list as the
// pair.
void BM_BuildSingbox(benchmark::State &state) {
    const Settings settings = typicalSettings();
    const QStringList bypass{"203.0.113.7", "203.0.113.8", "203.0.113.9"};
    for (auto _ : state)
        benchmark::DoNotOptimize(buildSingbox(settings, bypass));
}
BENCHMARK(BM_BuildSingbox)->Unit(benchmark::kMicrosecond);

} // namespace
