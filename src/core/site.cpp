// normalizeSite: whatever the user typed as a site, turned into the host form kept in the settings.

#include "settings.h"
#include "site_pattern.h"

#include <QRegularExpression>
#include <QUrl>

namespace tessaro {

const char *const kNotASiteMessage = "Не похоже на адрес сайта";

namespace {

// Patterns are anchored with \A…\z: a plain "$" would also accept a trailing newline.
const QRegularExpression &schemePrefix() {
    static const QRegularExpression re(QStringLiteral("\\A[a-z]+://"));
    return re;
}

const QRegularExpression &portSuffix() {
    static const QRegularExpression re(QStringLiteral(":[0-9]+\\z"));
    return re;
}

const QRegularExpression &hostName() {
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("([a-z0-9-]+\\.)+[a-z0-9-]{2,}")));
    return re;
}

bool isAscii(const QString &text) {
    for (QChar c : text)
        if (c.unicode() > 0x7f) return false;
    return true;
}

// The ASCII-compatible (punycode) host the URL parser makes of the text, or the text itself.
QString asciiHost(const QString &text) {
    const QUrl url(QStringLiteral("http://") + text);
    const QString host = url.host(QUrl::FullyEncoded);
    return host.isEmpty() ? text : host;
}

std::optional<QString> checkedIPv4(const QString &text) {
    for (const QString &group : text.split(u'.')) {
        bool ok = false;
        const uint value = group.toUInt(&ok, 10);
        if (!ok || value > 255) return std::nullopt;
    }
    return text;
}

} // namespace

bool isIPv4Site(const QString &site) {
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+){3}")));
    return re.match(site).hasMatch();
}

std::optional<QString> normalizeSite(const QString &input) {
    QString text = input.trimmed().toLower();
    if (text.isEmpty()) return std::nullopt;

    text.remove(schemePrefix());
    if (text.startsWith(QLatin1String("*."))) text.remove(0, 2);

    static const QRegularExpression separators(QStringLiteral("[/?#]"));
    const QStringList pieces = text.split(separators, Qt::SkipEmptyParts);
    text = pieces.isEmpty() ? QString() : pieces.first();

    text.remove(portSuffix());
    if (text.endsWith(u'.')) text.chop(1);
    if (text.startsWith(QLatin1String("www."))) text.remove(0, 4);
    if (!isAscii(text)) text = asciiHost(text);

    if (isIPv4Site(text)) return checkedIPv4(text);
    if (hostName().match(text).hasMatch()) return text;
    return std::nullopt;
}

} // namespace tessaro
