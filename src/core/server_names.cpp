// The names derived from a server document: display name, country and protocol summary.

#include "country_names.h"
#include "subscription.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>

namespace tessaro {

namespace {

constexpr char32_t kFirstRegionalIndicator = 0x1F1E6;
constexpr char32_t kLastRegionalIndicator = 0x1F1FF;

bool isRegionalIndicator(char32_t c) {
    return c >= kFirstRegionalIndicator && c <= kLastRegionalIndicator;
}

// Flags, emoji and their joiners go; digits, "#", "*", "©", "®" (Emoji below U+2000) stay.
bool isEmojiPart(char32_t c) {
    if (c <= 0x2000) return false; // nothing at or below U+2000 has Emoji_Presentation
    if (isRegionalIndicator(c) || c == 0xFE0F || c == 0x200D) return true;
    return u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION) ||
           u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI);
}

bool isHorizontalSpace(char32_t c) {
    return c == '\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

bool isWhiteSpace(char32_t c) {
    return u_isUWhiteSpace(UChar32(c));
}

// Calls `visit` with each scalar of the text; an unpaired surrogate is passed on as it is.
template <class Visit> void forEachScalar(const QString &text, Visit visit) {
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i].unicode();
        if (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(p[i], p[i + 1]);
            ++i;
        }
        visit(c);
    }
}

void appendScalar(QString &out, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

// One regular expression over every name, built once: a name counts only as a whole word, with any
// non-letter (digits and punctuation included) or the text's ends around it.
struct CountryMatcher {
    QRegularExpression regex;
    QHash<QString, QString> codeOf;

    CountryMatcher() {
        QStringList alternatives;
        for (const auto &[name, code] : countryNames()) {
            alternatives << QRegularExpression::escape(name);
            codeOf.insert(name, code);
        }
        regex.setPattern(QStringLiteral("(?<!\\p{L})(") + alternatives.join(QLatin1Char('|')) +
                         QStringLiteral(")(?!\\p{L})"));
        regex.optimize(); // compile now so that concurrent matches only read
    }
};

struct Label {
    const char *key;
    const char *text;
};

constexpr Label kNetworkLabels[] = {
    {"ws", "WebSocket"}, {"grpc", "gRPC"},   {"tcp", "TCP"},
    {"raw", "TCP"},      {"xhttp", "XHTTP"}, {"httpupgrade", "HTTPUpgrade"},
    {"h2", "HTTP/2"},    {"kcp", "mKCP"},    {"quic", "QUIC"},
};

constexpr Label kSecurityLabels[] = {{"tls", "TLS"}, {"reality", "Reality"}};

constexpr const char *kKnownProtocols[] = {"vless", "vmess", "trojan", "shadowsocks", "hysteria2"};

// The tables are a handful of entries long: a scan costs less than hashing the key.
template <size_t N> std::optional<QString> labelOf(const Label (&labels)[N], const QString &key) {
    for (const Label &label : labels)
        if (key == QLatin1String(label.key)) return QString::fromLatin1(label.text);
    return std::nullopt;
}

bool isKnownProtocol(const QString &protocol) {
    return std::any_of(std::begin(kKnownProtocols), std::end(kKnownProtocols),
                       [&](const char *known) { return protocol == QLatin1String(known); });
}

} // namespace

QString cleanName(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    forEachScalar(text, [&](char32_t c) {
        if (!isEmojiPart(c)) appendScalar(kept, c);
    });

    // Runs of two or more white-space characters become one space.
    QString collapsed;
    collapsed.reserve(kept.size());
    qsizetype runStart = 0;
    int runLength = 0;
    forEachScalar(kept, [&](char32_t c) {
        if (!isWhiteSpace(c)) {
            runLength = 0;
            appendScalar(collapsed, c);
        } else if (++runLength == 1) {
            runStart = collapsed.size();
            appendScalar(collapsed, c);
        } else if (runLength == 2) {
            collapsed.truncate(runStart);
            collapsed += QLatin1Char(' ');
        }
    });

    qsizetype begin = 0;
    qsizetype end = collapsed.size();
    while (begin < end && isHorizontalSpace(collapsed[begin].unicode()))
        ++begin;
    while (end > begin && isHorizontalSpace(collapsed[end - 1].unicode()))
        --end;
    return collapsed.mid(begin, end - begin);
}

std::optional<QString> countryCode(const QString &text) {
    QString flag;
    forEachScalar(text, [&](char32_t c) {
        if (isRegionalIndicator(c) && flag.size() < 2)
            flag += QLatin1Char(char('a' + (c - kFirstRegionalIndicator)));
    });
    if (flag.size() == 2) return flag;

    static const CountryMatcher matcher;
    const QRegularExpressionMatch match = matcher.regex.match(text.toLower());
    if (!match.hasMatch()) return std::nullopt;
    return matcher.codeOf.value(match.captured(1));
}

QString protoOf(const QJsonObject &document) {
    const QJsonArray outbounds = document.value(QLatin1String("outbounds")).toArray();
    const auto find = [&](auto wanted) -> std::optional<QJsonObject> {
        for (const QJsonValue &value : outbounds)
            if (wanted(value.toObject().value(QLatin1String("protocol")).toString())) return value.toObject();
        return std::nullopt;
    };
    // A plain SOCKS proxy is what the server is only when nothing else in the document is.
    auto outbound = find(isKnownProtocol);
    if (!outbound)
        outbound = find([](const QString &protocol) { return protocol == QLatin1String("socks"); });
    if (!outbound) return {};

    const QString protocol = outbound->value(QLatin1String("protocol")).toString();
    const QJsonObject stream = outbound->value(QLatin1String("streamSettings")).toObject();
    const QJsonValue network = stream.value(QLatin1String("network"));
    const QString net = network.isString() ? network.toString() : QStringLiteral("tcp");
    const QJsonValue security = stream.value(QLatin1String("security"));

    QStringList parts = {protocol.toUpper(), labelOf(kNetworkLabels, net).value_or(net)};
    if (security.isString()) parts << labelOf(kSecurityLabels, security.toString()).value_or(QString());
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

} // namespace tessaro
