// Classifying pasted text and turning subscription bodies into server entries.

#include "subscription.h"

#include "parallel_for.h"
#include "percent_decoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace tessaro {

const char *const kNotAKeyMessage =
    "Не похоже на ключ. Нужен QD-XXXX-XXXX-XXXX, ссылка https://…, vless://… или конфиг Xray в JSON";

namespace {

const QLatin1String kVlessPrefix("vless://");

// Below this many links per thread, starting threads costs more than it saves.
constexpr qsizetype kLinksPerThread = 500;

// Regular expressions are compiled on construction so that concurrent matches only read them.
QRegularExpression compiled(const QString &pattern, QRegularExpression::PatternOptions options = {}) {
    QRegularExpression regex(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
    regex.optimize();
    return regex;
}

bool isAccountKey(const QString &upper) {
    static const QRegularExpression key =
        compiled(QStringLiteral("^QD-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}$"));
    return key.match(upper).hasMatch();
}

// "tessaro://add/…", "anything://import/…": the rest of the text, percent-decoded when it can be.
QString unwrapDeepLink(const QString &text) {
    static const QRegularExpression deepLink =
        compiled(QStringLiteral("^[a-z0-9-]+://(add|import)/"), QRegularExpression::CaseInsensitiveOption);
    if (text.toLower().startsWith(QLatin1String("vless:"))) return text;
    const QRegularExpressionMatch match = deepLink.match(text);
    if (!match.hasMatch()) return text;
    const QString rest = text.mid(match.capturedEnd());
    return percentDecoded(rest).value_or(rest);
}

bool isOneWebUrl(const QString &text) {
    static const QRegularExpression url =
        compiled(QStringLiteral("^https?://\\S+$"), QRegularExpression::CaseInsensitiveOption);
    return url.match(text).hasMatch();
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isHorizontalSpace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool startsWithBrace(const QString &text) {
    return text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char('{'));
}

// A document is usable when its outbounds name at least one protocol.
bool hasProtocol(const QJsonObject &document) {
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
        if (hasProtocol(document))
            servers << std::make_shared<const ServerConfig>(std::move(document), servers.size());
    }
    return servers;
}

// Base64 in either alphabet, padding optional; characters outside the alphabet are skipped.
QString decodedBase64(QString text) {
    text.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

// The lines that start with "vless://", each trimmed of horizontal white space.
QList<QStringView> vlessLines(const QString &text) {
    QList<QStringView> lines;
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
        if (line.startsWith(kVlessPrefix)) lines << line;
        start = i + 1;
    }
    return lines;
}

} // namespace

std::optional<KeyInput> parseKeyInput(const QString &input) {
    QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;

    const QString upper = text.toUpper();
    if (isAccountKey(upper)) return KeyInput{KeyInput::Kind::accountKey, upper};

    text = unwrapDeepLink(text);
    if (isOneWebUrl(text)) return KeyInput{KeyInput::Kind::subscriptionUrl, text};
    if (text.toLower().contains(kVlessPrefix)) return KeyInput{KeyInput::Kind::links, text};
    if (startsWithBrace(text) && parseSubscription(text).hasValue())
        return KeyInput{KeyInput::Kind::links, text};
    return std::nullopt;
}

Expected<ServerList, SubError> parseSubscription(const QString &body) {
    QString text = body;
    text.remove(QChar(0xFEFF));
    text = text.trimmed();

    if (startsWithBrace(text)) {
        ServerList servers = serversFromJson(text);
        if (!servers.isEmpty()) return servers;
    }

    if (!text.contains(QLatin1String("://"))) text = decodedBase64(text);

    const QList<QStringView> lines = vlessLines(text);
    std::vector<std::optional<QJsonObject>> documents(lines.size());
    parallelFor(lines.size(), kLinksPerThread,
                [&](qsizetype i) { documents[i] = vlessToConfig(lines[i].toString()); });

    // Entries are numbered among the converted links only.
    std::vector<int> indexOf(documents.size(), -1);
    int converted = 0;
    for (size_t i = 0; i < documents.size(); ++i)
        if (documents[i]) indexOf[i] = converted++;

    ServerList servers(converted);
    parallelFor(lines.size(), kLinksPerThread, [&](qsizetype i) {
        if (documents[i])
            servers[indexOf[i]] = std::make_shared<const ServerConfig>(std::move(*documents[i]), indexOf[i]);
    });
    if (servers.isEmpty()) return unexpected(SubError::empty());
    return servers;
}

} // namespace tessaro
