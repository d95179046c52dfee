// Offline commands over the core library: classify pasted text, list a subscription's servers,
// build the two core documents, normalise a site.

#include "command.h"
#include "source.h"

#include "core/core_config.h"
#include "core/json_util.h"
#include "core/settings.h"
#include "core/subscription.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>

namespace tessaro::cli {
namespace {

// Gives the name that classify prints for each KeyInput kind; a value outside the three cases
// falls through the switch to a null string.
QString kindName(KeyInput::Kind kind) {
    switch (kind) {
    case KeyInput::Kind::accountKey:
        return QStringLiteral("accountKey");
    case KeyInput::Kind::subscriptionUrl:
        return QStringLiteral("subscriptionUrl");
    case KeyInput::Kind::links:
        return QStringLiteral("links");
    }
    return {};
}

// The one positional argument is the text itself, or standard input when it is "-". parseKeyInput
// decides what it is, and the answer is printed as one JSON object with "kind" and "value". Text
// it does not recognise prints kNotAKeyMessage and exits with exitBadInput.
QCoro::Task<int> classify(const Args &args) {
    const auto text = textOrStdin(args.positional.first());
    if (!text) co_return exitBadInput;
    const auto input = parseKeyInput(*text);
    if (!input) {
        err(QString::fromUtf8(kNotAKeyMessage));
        co_return exitBadInput;
    }
    out(jsonString(QJsonObject{{"kind", kindName(input->kind)}, {"value", input->value}}));
    co_return exitOk;
}

// A host that contains a colon is bracketed so the port separator stays unambiguous. For example,
// a host with colons and port 443 gives "[host]:443", while a plain name gives "name:443". The
// entries are joined with ", ".
QString endpointsText(const ServerConfig &s) {
    QStringList parts;
    for (const auto &e : s.endpoints())
        parts << (e.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2"))
                     .arg(e.host)
                     .arg(e.port);
    return parts.join(QLatin1String(", "));
}

void printTable(const ServerList &servers) {
    QStringList rows;
    const auto width = [](const QString &s, qsizetype w) { return s.leftJustified(w, QLatin1Char(' ')); };
    // The widths start at the header lengths ("name" is 4, "proto" is 5) and grow to the longest
    // value, so names of 4 and 7 characters give nameW 7. leftJustified pads but never cuts, so a
    // longer value only shifts its own row.
    qsizetype nameW = 4, protoW = 5;
    for (const auto &s : servers) {
        nameW = std::max(nameW, s->name.size());
        protoW = std::max(protoW, s->proto.size());
    }
    // The header and the rows share one format string, so the five columns line up. "#" is padded
    // to 3 and the country to 2, with "-" when the country is absent.
    out(QStringLiteral("%1  %2  %3  %4  %5")
            .arg(width(QStringLiteral("#"), 3), width(QStringLiteral("name"), nameW), QStringLiteral("cc"),
                 width(QStringLiteral("proto"), protoW), QStringLiteral("endpoints")));
    // Row numbers count from 1, following the order of the list.
    int n = 0;
    for (const auto &s : servers)
        out(QStringLiteral("%1  %2  %3  %4  %5")
                .arg(width(QString::number(++n), 3), width(s->name, nameW),
                     width(s->country.value_or(QStringLiteral("-")), 2), width(s->proto, protoW),
                     endpointsText(*s)));
}

// Without --json the servers are printed as the aligned table. With --json each server becomes an
// object: country is null when absent, endpoints are [host, port] pairs, and the server's own json
// is carried through as it is.
QCoro::Task<int> servers(const Args &args) {
    const auto list = co_await loadSource(args.positional.first());
    if (!list) co_return exitSubscription;
    if (!args.flag(QStringLiteral("json"))) {
        printTable(*list);
        co_return exitOk;
    }
    QJsonArray array;
    for (const auto &s : *list) {
        QJsonArray endpoints;
        for (const auto &e : s->endpoints())
            endpoints.append(QJsonArray{e.host, e.port});
        array.append(QJsonObject{{"name", s->name},
                                 {"country", s->country ? QJsonValue(*s->country) : QJsonValue()},
                                 {"proto", s->proto},
                                 {"endpoints", endpoints},
                                 {"json", s->json}});
    }
    out(jsonString(array));
    co_return exitOk;
}

// Sites pass through the same normalisation as the settings lists; absent when one is rejected.
std::optional<QStringList> normalizedSites(const QStringList &sites) {
    QStringList result;
    for (const auto &s : sites) {
        const auto site = normalizeSite(s);
        if (!site) {
            // Stops at the first site that normalizeSite rejects, printing the message once, so
            // later sites are never checked.
            err(QString::fromUtf8(kNotASiteMessage));
            return std::nullopt;
        }
        result << *site;
    }
    return result;
}

QCoro::Task<int> xray(const Args &args) {
    const auto list = co_await loadSource(args.positional.first());
    if (!list) co_return exitSubscription;
    const auto sites = normalizedSites(args.all(QStringLiteral("site")));
    if (!sites) co_return exitBadInput;
    // The entry the connection would use: the first named so, else the first of the list.
    ServerPtr chosen = list->first();
    // one() gives the last --server value, or a null string when the option is absent. The isNull
    // test keeps a server with an empty name from matching when no --server was given. An unknown
    // name silently leaves the first server chosen.
    const QString wanted = args.one(QStringLiteral("server"));
    for (const auto &s : *list) {
        if (!wanted.isNull() && s->name == wanted) {
            chosen = s;
            break;
        }
    }
    // Only the chosen entry's json and the normalised sites go into buildXray.
    out(jsonString(buildXray(chosen->json, *sites)));
    co_return exitOk;
}

// Builds a default Settings and fills in only the excluded apps and the direct sites. The --bypass
// values are checked but passed to buildSingbox exactly as typed.
QCoro::Task<int> singbox(const Args &args) {
    Settings settings;
    settings.excludedApps = args.all(QStringLiteral("app"));
    const auto sites = normalizedSites(args.all(QStringLiteral("site")));
    if (!sites) co_return exitBadInput;
    settings.directSites = *sites;
    const QStringList bypass = args.all(QStringLiteral("bypass"));
    for (const auto &ip : bypass) {
        QHostAddress address;
        // Text that is not an address fails setAddress. A valid IPv6 address parses but is refused
        // by the protocol check. The first bad value ends the command with exitBadInput.
        if (!address.setAddress(ip) || address.protocol() != QAbstractSocket::IPv4Protocol) {
            err(QStringLiteral("Не похоже на адрес IPv4: %1").arg(ip));
            co_return exitBadInput;
        }
    }
    out(jsonString(buildSingbox(settings, bypass)));
    co_return exitOk;
}

// Prints the normalised form, or kNotASiteMessage with exitBadInput when the site is rejected.
QCoro::Task<int> site(const Args &args) {
    const auto s = normalizeSite(args.positional.first());
    if (!s) {
        err(QString::fromUtf8(kNotASiteMessage));
        co_return exitBadInput;
    }
    out(*s);
    co_return exitOk;
}

// Each entry gives the name, usage, summary, value options, flag options, minimum and maximum
// positional count, and handler. Built during static initialisation, the object appends these
// entries to the registry, and this order is the order --help shows them in.
const Registration registration{
    {"classify",
     "classify TEXT|-",
     "what pasted text is: an account key, a subscription link or links (JSON)",
     {},
     {},
     1,
     1,
     classify},
    {"servers",
     "servers SOURCE [--json]",
     "the servers of a subscription (file, -, links: text or URL): a table, or JSON with --json",
     {},
     {"json"},
     1,
     1,
     servers},
    {"xray",
     "xray SOURCE [--server NAME] [--site S]...",
     "the Xray document for the named server (else the first) with direct sites",
     {"server", "site"},
     {},
     1,
     1,
     xray},
    {"singbox",
     "singbox [--app NAME]... [--site S]... [--bypass IPV4]...",
     "the sing-box document for the excluded programs, direct sites and bypass addresses",
     {"app", "site", "bypass"},
     {},
     0,
     0,
     singbox},
    {"site", "site TEXT", "the normalised form of a site, as the bypass list stores it", {}, {}, 1, 1, site},
};

} // namespace
} // namespace tessaro::cli
