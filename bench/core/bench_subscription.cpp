// Parsing speed of large subscription bodies: a base64 link list and an Xray JSON array.

#include "core/subscription.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QUrl>

#include <benchmark/benchmark.h>

using namespace tessaro;

namespace {

// Ten remarks mixing flag emoji, Cyrillic and Latin text; index i % 10 picks one, and the number
// appended to it keeps every generated name distinct.
const char *const kCities[] = {
    "🇩🇪 Франкфурт", "🇳🇱 Amsterdam", "🇫🇮 Хельсинки", "🇺🇸 New York", "🇬🇧 London",
    "🇵🇱 Варшава",   "🇹🇷 Стамбул",   "🇰🇿 Алматы",    "Tokyo ⚡",     "🇸🇪 Stockholm",
};

// Five transport query strings, picked by i % 5: TCP with Reality, WebSocket with TLS and a
// percent-encoded path, gRPC with Reality, xhttp, and httpupgrade.
const char *const kTransports[] = {
    "type=tcp&security=reality&sni=www.example.com&fp=chrome&pbk=Zx8Jq1bQwJ3nR2s5uV7yA0cE4gK6mP9tL2oN8hD3fXk"
    "&sid=6ba85179e30d4fc2&flow=xtls-rprx-vision",
    "type=ws&security=tls&path=%2Fws%3Fed%3D2048&host=cdn.example.org&sni=cdn.example.org&alpn=h2,http/1.1",
    "type=grpc&security=reality&serviceName=grpc&sni=www.example.org&pbk="
    "Qp4Lr7sT1uV2wX3yZ5aB6cD8eF9gH0iJ1kL2mN3oP4q"
    "&sid=a1b2",
    "type=xhttp&security=tls&path=%2Fx&mode=packet-up",
    "type=httpupgrade&security=none&encryption=none",
};

// Builds count links, one per text line. Entries with i % 50 == 7 are not valid VLESS links: the
// vmess link when i % 100 == 7 (7, 107, ...) and an unparsable vless string otherwise (57, 157,
// ...), so 2 entries in every 100 are bad.
QString linkList(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 7) {
            lines << (i % 100 == 7 ? QStringLiteral("vmess://eyJhZGQiOiJleGFtcGxlLmNvbSJ9")
                                   : QStringLiteral("vless://not a link"));
            continue;
        }
        // Every 25th host is a bracketed IPv6 literal with a hexadecimal suffix, e.g. i = 50 gives
        // "[2001:db8::32]"; the rest are node names.
        const QString host = i % 25 == 0 ? QStringLiteral("[2001:db8::%1]").arg(i % 1000, 0, 16)
                                         : QStringLiteral("node%1.example.net").arg(i);
        const QString remarks = QString::fromUtf8(kCities[i % 10]) + QStringLiteral(" %1").arg(i);
        // The UUID ends in i % 100 padded to two digits (i = 3 gives ...6a03), the port runs from
        // 443 to 3442 by i % 3000, and the remarks are percent-encoded into the fragment.
        lines << QStringLiteral("vless://3f1c9a6e-7b2d-4e0a-9c51-2d7f8e4b6a%1@%2:%3?%4#%5")
                     .arg(i % 100, 2, 10, QLatin1Char('0'))
                     .arg(host)
                     .arg(443 + i % 3000)
                     .arg(QString::fromLatin1(kTransports[i % 5]))
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(remarks)));
    }
    return lines.join(QLatin1Char('\n'));
}

QString xrayArray(int count) {
    QJsonArray documents;
    for (int i = 0; i < count; ++i) {
        QJsonObject proxy{
            {"tag", "proxy"},
            {"protocol", "vless"},
            {"settings",
             QJsonObject{{"vnext",
                          QJsonArray{QJsonObject{
                              {"address", QStringLiteral("node%1.example.net").arg(i)},
                              {"port", 443},
                              {"users", QJsonArray{QJsonObject{{"id", "3f1c9a6e-7b2d-4e0a-9c51-2d7f8e4b6a10"},
                                                               {"encryption", "none"}}}},
                          }}}}},
            {"streamSettings",
             QJsonObject{{"network", "ws"},
                         {"security", "tls"},
                         {"wsSettings", QJsonObject{{"path", "/ws"}, {"host", "cdn.example.org"}}}}},
        };
        documents.append(QJsonObject{
            {"remarks", QString::fromUtf8(kCities[i % 10]) + QStringLiteral(" %1").arg(i)},
            {"log", QJsonObject{{"loglevel", "warning"}}},
            {"dns", QJsonObject{{"servers", QJsonArray{"1.1.1.1", "8.8.8.8"}}}},
            {"outbounds", QJsonArray{proxy, QJsonObject{{"tag", "direct"}, {"protocol", "freedom"}}}},
            {"routing", QJsonObject{{"domainStrategy", "IPIfNonMatch"},
                                    {"rules", QJsonArray{QJsonObject{{"type", "field"},
                                                                     {"ip", QJsonArray{"geoip:private"}},
                                                                     {"outboundTag", "direct"}}}}}},
        });
    }
    // Compact JSON array of complete Xray documents, one per server, each with its own remarks,
    // outbounds and routing.
    return QString::fromUtf8(QJsonDocument(documents).toJson(QJsonDocument::Compact));
}

void BM_Base64Subscription(benchmark::State &state) {
    const int links = int(state.range(0));
    // The link list is base64-encoded from its UTF-8 bytes; base64 output is ASCII, so fromLatin1
    // converts it exactly.
    const QString body = QString::fromLatin1(linkList(links).toUtf8().toBase64());
    qsizetype servers = 0;
    for (auto _ : state) {
        auto parsed = parseSubscription(body);
        // Freeing the list is the caller's business, not parsing; BM_FreeServerList times it.
        state.PauseTiming();
        servers = parsed->size();
        *parsed = ServerList();
        state.ResumeTiming();
    }
    state.counters["servers"] = double(servers);
    // kIsIterationInvariantRate multiplies links by the iteration count and divides by elapsed
    // time, giving links parsed per second.
    state.counters["links/s"] =
        benchmark::Counter(double(links), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Base64Subscription)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The reverse of BM_Base64Subscription: parsing runs paused and only the assignment that releases
// the parsed list is timed.
void BM_FreeServerList(benchmark::State &state) {
    const QString body = QString::fromLatin1(linkList(int(state.range(0))).toUtf8().toBase64());
    for (auto _ : state) {
        state.PauseTiming();
        ServerList servers = parseSubscription(body).value();
        state.ResumeTiming();
        servers = ServerList();
    }
}
BENCHMARK(BM_FreeServerList)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Nothing is paused here, so the release of each returned list at the end of its full expression
// is timed together with the parse.
void BM_XrayJsonArray(benchmark::State &state) {
    const int count = int(state.range(0));
    const QString body = xrayArray(count);
    qsizetype servers = 0;
    for (auto _ : state)
        servers = parseSubscription(body)->size();
    state.counters["servers"] = double(servers);
    state.counters["docs/s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_XrayJsonArray)->Arg(2'000)->Unit(benchmark::kMillisecond);

void BM_VlessToConfig(benchmark::State &state) {
    // linkList(2) yields links for i = 0 and i = 1. The last one is node1.example.net on port 444,
    // with the WebSocket/TLS transport and the Amsterdam remarks numbered 1.
    const QString link = linkList(2).split(QLatin1Char('\n')).last();
    for (auto _ : state)
        benchmark::DoNotOptimize(vlessToConfig(link));
}
BENCHMARK(BM_VlessToConfig);

// Times cleanName on remarks carrying a flag, a double space, "#12" and a trailing emoji, and
// countryCode on a Cyrillic city name with a suffix.
void BM_ServerNames(benchmark::State &state) {
    const QString remarks = QString::fromUtf8("🇩🇪 Франкфурт  #12 ⚡");
    for (auto _ : state) {
        benchmark::DoNotOptimize(cleanName(remarks));
        benchmark::DoNotOptimize(countryCode(QStringLiteral("Франкфурт-1")));
    }
}
BENCHMARK(BM_ServerNames);

} // namespace

BENCHMARK_MAIN();
