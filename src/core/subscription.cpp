// Classifying pasted text and turning subscription bodies into server entries.

#include "subscription.h"

#include "format.h"
#include "link_converters.h"
#include "parallel_for.h"
#include "percent_decoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace tessaro {

// Text for the add field when parseKeyInput returns nullopt; the forms it lists are the branches
// parseKeyInput accepts, although links of the other converted schemes are accepted too.
const char *const kNotAKeyMessage =
    "Не похоже на ключ. Нужен QD-XXXX-XXXX-XXXX, ссылка https://…, vless://… или конфиг Xray в JSON";

namespace {

// Adapts vlessToConfig's optional to the LinkDocument signature that Scheme::convert needs;
// because the optional carries no reason, every failure is reported as badLink.
LinkDocument vless(const QString &link) {
    auto document = vlessToConfig(link);
    if (!document) return unexpected(LinkFault::badLink);
    return std::move(*document);
}

// The schemes read from a body; those without a converter are counted and named in the note.
struct Scheme {
    QLatin1String prefix;
    QLatin1String label;
    // Null for schemes that are recognised but not converted; readSubscription counts their lines
    // under label in unsupported instead of calling anything.
    LinkDocument (*convert)(const QString &);
};
const Scheme kSchemes[] = {
    {QLatin1String("vless://"), QLatin1String("vless"), vless},
    {QLatin1String("vmess://"), QLatin1String("vmess"), vmessToConfig},
    {QLatin1String("trojan://"), QLatin1String("trojan"), trojanToConfig},
    {QLatin1String("ss://"), QLatin1String("shadowsocks"), shadowsocksToConfig},
    {QLatin1String("socks://"), QLatin1String("socks"), socksToConfig},
    {QLatin1String("socks5://"), QLatin1String("socks"), socksToConfig},
    {QLatin1String("hysteria2://"), QLatin1String("hysteria2"), nullptr},
    {QLatin1String("hy2://"), QLatin1String("hysteria2"), nullptr},
    {QLatin1String("hysteria://"), QLatin1String("hysteria"), nullptr},
    {QLatin1String("tuic://"), QLatin1String("tuic"), nullptr},
    {QLatin1String("wireguard://"), QLatin1String("wireguard"), nullptr},
    {QLatin1String("wg://"), QLatin1String("wireguard"), nullptr},
    {QLatin1String("ssr://"), QLatin1String("shadowsocksr"), nullptr},
};
// What the note calls a shadowsocks link that needs a plugin program.
const QLatin1String kPluginLabel("shadowsocks с плагином");

// text views the body string passed to linkLines, so a Line is only valid while that string lives;
// in readSubscription it outlives both conversion passes.
struct Line {
    const Scheme *scheme;
    QStringView text;
};

// Below this many links per thread, starting threads costs more than it saves.
constexpr qsizetype kLinksPerThread = 500;

// Regular expressions are compiled on construction so that concurrent matches only read them.
QRegularExpression compiled(const QString &pattern, QRegularExpression::PatternOptions options = {}) {
    // The Unicode option makes classes such as \S follow Unicode; optimize compiles the pattern
    // now rather than on the first match.
    QRegularExpression regex(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
    regex.optimize();
    return regex;
}

// Callers pass upper-cased text, so a key typed as "qd-ab12-cd34-ef56" matches too and is stored
// upper-cased.
bool isAccountKey(const QString &upper) {
    static const QRegularExpression key =
        compiled(QStringLiteral("^QD-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}$"));
    return key.match(upper).hasMatch();
}

// "tessaro://add/…", "anything://import/…": the rest of the text, percent-decoded when it can be.
QString unwrapDeepLink(const QString &text) {
    static const QRegularExpression deepLink =
        compiled(QStringLiteral("^[a-z0-9-]+://(add|import)/"), QRegularExpression::CaseInsensitiveOption);
    // A vless link is returned untouched, so one whose authority reads "add" or "import" is never
    // mistaken for a deep link.
    if (text.toLower().startsWith(QLatin1String("vless:"))) return text;
    const QRegularExpressionMatch match = deepLink.match(text);
    if (!match.hasMatch()) return text;
    const QString rest = text.mid(match.capturedEnd());
    return percentDecoded(rest).value_or(rest);
}

// The whole text must be one http(s) URL without white space; a URL followed by a second line
// fails here and is judged by containsLink.
bool isOneWebUrl(const QString &text) {
    static const QRegularExpression url =
        compiled(QStringLiteral("^https?://\\S+$"), QRegularExpression::CaseInsensitiveOption);
    return url.match(text).hasMatch();
}

// A link of a scheme Tessaro converts, anywhere in the text. "vless://" counts even inside a word,
// as it always has; the other schemes need a word start ("class://" holds no ss:// link).
bool containsLink(const QString &text) {
    static const QRegularExpression link =
        compiled(QStringLiteral("vless://|(^|[^a-z0-9+.-])(vmess|trojan|ss|socks5?)://"),
                 QRegularExpression::CaseInsensitiveOption);
    return link.match(text).hasMatch();
}

// LF, VT, FF, CR, NEL and the Unicode line and paragraph separators; CRLF yields an empty line
// between CR and LF, which holds no scheme and is dropped.
bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Separator_Space also covers the no-break space and other Unicode spaces besides the ordinary
// one.
bool isHorizontalSpace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool startsWithBrace(const QString &text) {
    return text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char('{'));
}

// A document is usable when its outbounds name at least one protocol.
bool hasProtocol(const QJsonObject &document) {
    // A missing or non-array outbounds, an empty array, or any outbound that is not an object
    // makes the document unusable; one outbound with a string protocol is enough otherwise.
    const QJsonValue outbounds = document.value(QLatin1String("outbounds"));
    if (!outbounds.isArray()) return false;
    bool found = false;
    for (const QJsonValue &outbound : outbounds.toArray()) {
        if (!outbound.isObject()) return false;
        found = found || outbound.toObject().value(QLatin1String("protocol")).isString();
    }
    return found;
}

// Xray JSON: one document or an array of documents; the usable ones in order.
ServerList serversFromJson(const QString &text) {
    // Invalid JSON yields a null document, so documents stays empty and an empty list comes back;
    // an array holding any non-object rejects the whole array.
    const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8());
    QJsonArray documents;
    if (parsed.isObject()) {
        documents.append(parsed.object());
    } else if (parsed.isArray()) {
        documents = parsed.array();
        for (const QJsonValue &value : std::as_const(documents))
            if (!value.isObject()) return {};
    }

    ServerList servers;
    for (const QJsonValue &value : std::as_const(documents)) {
        QJsonObject document = value.toObject();
        // The index is servers.size(), so entries are numbered among usable documents only:
        // [usable, unusable, usable] gives 0 and 1.
        if (hasProtocol(document))
            servers << std::make_shared<const ServerConfig>(std::move(document), servers.size());
    }
    return servers;
}

// Base64 in either alphabet, padding optional; characters outside the alphabet are skipped.
QString decodedBase64(QString text) {
    // Maps the URL-safe alphabet onto the standard one before decoding; the decoded bytes are read
    // as UTF-8.
    text.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

const Scheme *schemeOf(QStringView line) {
    for (const Scheme &scheme : kSchemes)
        if (line.startsWith(scheme.prefix)) return &scheme;
    return nullptr;
}

// The lines that start with a known scheme (in lower case), each trimmed of horizontal white space.
QList<Line> linkLines(const QString &text) {
    QList<Line> lines;
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= all.size(); ++i) {
        if (i < all.size() && !isLineBreak(all[i])) continue;
        qsizetype begin = start;
        qsizetype end = i;
        while (begin < end && isHorizontalSpace(all[begin]))
            ++begin;
        while (end > begin && isHorizontalSpace(all[end - 1]))
            --end;
        const QStringView line = all.mid(begin, end - begin);
        // Lines with no known scheme are dropped here and appear in neither unsupported nor
        // malformed.
        if (const Scheme *scheme = schemeOf(line)) lines << Line{scheme, line};
        start = i + 1;
    }
    return lines;
}

// For example 10,005 servers keep the first 10,000 and set cut to 5; at or below kMaxServers cut
// stays 0.
SubscriptionBody cutToCap(ServerList servers) {
    SubscriptionBody body;
    body.servers = std::move(servers);
    if (body.servers.size() > kMaxServers) {
        body.cut = body.servers.size() - kMaxServers;
        body.servers.resize(kMaxServers);
    }
    return body;
}

} // namespace

// Order matters: the account key is checked on the trimmed text before any unwrapping, and the URL
// check runs after unwrapping, so a deep link wrapping an https URL becomes subscriptionUrl; links
// and URLs carry the unwrapped text, not the input.
std::optional<KeyInput> parseKeyInput(const QString &input) {
    QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;

    const QString upper = text.toUpper();
    if (isAccountKey(upper)) return KeyInput{KeyInput::Kind::accountKey, upper};

    text = unwrapDeepLink(text);
    if (isOneWebUrl(text)) return KeyInput{KeyInput::Kind::subscriptionUrl, text};
    if (containsLink(text)) return KeyInput{KeyInput::Kind::links, text};
    // Text starting with a bracket is accepted only when readSubscription turns it into at least
    // one server, which runs the full parse on it.
    if (startsWithBrace(text) && parseSubscription(text).hasValue())
        return KeyInput{KeyInput::Kind::links, text};
    return std::nullopt;
}

QString SubscriptionBody::note() const {
    // Only unsupported lines are counted for the note; malformed ones reach the log through
    // logLines alone.
    int lines = 0;
    for (int n : unsupported)
        lines += n;
    if (lines == 0) return {};
    const QStringList labels = unsupported.keys();
    // Verb agreement follows the total: 1 and 21 give "пропущен", 11 and 2 give "пропущены";
    // labels come out in QMap key order, and one label takes the singular verb.
    return QStringLiteral("%1 %2 %3: %4 %5")
        .arg(lines)
        .arg(plural(lines, "сервер", "сервера", "серверов"),
             lines % 10 == 1 && lines % 100 != 11 ? QStringLiteral("пропущен") : QStringLiteral("пропущены"))
        .arg(labels.join(QStringLiteral(", ")),
             labels.size() == 1 ? QStringLiteral("не поддерживается") : QStringLiteral("не поддерживаются"));
}

QStringList SubscriptionBody::logLines() const {
    QStringList lines;
    for (auto it = unsupported.cbegin(); it != unsupported.cend(); ++it)
        lines << QStringLiteral("subscription: %1 lines skipped: %2 is not supported")
                     .arg(it.value())
                     .arg(it.key());
    for (auto it = malformed.cbegin(); it != malformed.cend(); ++it)
        lines << QStringLiteral("subscription: %1 lines skipped: %2").arg(it.value()).arg(it.key());
    if (cut > 0)
        lines << QStringLiteral("subscription: %1 servers past the first %2 left out")
                     .arg(cut)
                     .arg(kMaxServers);
    return lines;
}

Expected<SubscriptionBody, SubError> readSubscription(const QString &body) {
    if (body.size() > kMaxBodyBytes) return unexpected(SubError::tooLarge());
    QString text = body;
    // Byte order marks are removed anywhere in the body, so one at the start cannot hide a leading
    // bracket from startsWithBrace.
    text.remove(QChar(0xFEFF));
    text = text.trimmed();

    // JSON is tried first; when it yields no usable document the same text goes on to the link
    // path.
    if (startsWithBrace(text)) {
        ServerList servers = serversFromJson(text);
        if (!servers.isEmpty()) return cutToCap(std::move(servers));
    }

    // A body with no "://" anywhere is read as base64 of a link list; one that already holds links
    // is read as is.
    if (!text.contains(QLatin1String("://"))) text = decodedBase64(text);

    const QList<Line> lines = linkLines(text);
    std::vector<std::optional<LinkDocument>> documents(lines.size());
    // Each call writes only documents[i], so the passes share no written state between indices.
    parallelFor(lines.size(), kLinksPerThread, [&](qsizetype i) {
        // A slot left nullopt marks a scheme without a converter, which the next loop tells apart
        // from a conversion that returned an error.
        if (lines[i].scheme->convert) documents[i] = lines[i].scheme->convert(lines[i].text.toString());
    });

    // Entries are numbered among the converted links only.
    SubscriptionBody result;
    // Example: lines [vless ok, hysteria2, vmess bad, trojan ok] give indexOf [0, -1, -1, 1],
    // converted 2, unsupported {hysteria2: 1} and one malformed key "vmess" plus the fault code.
    std::vector<int> indexOf(documents.size(), -1);
    int converted = 0;
    for (size_t i = 0; i < documents.size(); ++i) {
        const Scheme &scheme = *lines[qsizetype(i)].scheme;
        if (!documents[i]) {
            ++result.unsupported[scheme.label];
        } else if (!*documents[i]) {
            const LinkFault fault = documents[i]->error();
            // A shadowsocks link needing a plugin is counted as unsupported so the note names it,
            // while other faults only reach the log.
            if (fault == LinkFault::pluginUnsupported)
                ++result.unsupported[kPluginLabel];
            else
                ++result.malformed[scheme.label + QLatin1Char(' ') + linkFaultCode(fault)];
        } else {
            indexOf[i] = converted++;
        }
    }

    // Entries past the cap are never built.
    const int kept = int(std::min<qsizetype>(converted, kMaxServers));
    result.cut = converted - kept;
    ServerList servers(kept);
    // Indices in indexOf are distinct, so each slot of servers is written by exactly one line;
    // links numbered at or past kept are skipped, so no ServerConfig is built for them.
    parallelFor(lines.size(), kLinksPerThread, [&](qsizetype i) {
        if (indexOf[i] >= 0 && indexOf[i] < kept)
            servers[indexOf[i]] =
                std::make_shared<const ServerConfig>(std::move(documents[i]->value()), indexOf[i]);
    });
    // The note names only unsupported links, so a body whose links were all malformed gives an
    // error with an empty note.
    if (servers.isEmpty()) return unexpected(SubError::empty(result.note()));
    result.servers = std::move(servers);
    return result;
}

Expected<ServerList, SubError> parseSubscription(const QString &text) {
    auto body = readSubscription(text);
    if (!body) return unexpected(body.error());
    return std::move(body->servers);
}

} // namespace tessaro
