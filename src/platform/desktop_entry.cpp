#include "desktop_entry.h"

#include <QFile>
#include <QHash>
#include <QLocale>

namespace tessaro {
namespace {

// Undoes the escapes of a string value: \s \n \t \r \\.
QString unescapeValue(const QString &value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            out += value[i];
            break;
        }
    }
    return out;
}

// The first argument of an Exec line: either up to the first space, or a double-quoted string in
// which a backslash escapes the next character.
QString firstArgument(const QString &exec) {
    const QString s = exec.trimmed();
    if (!s.startsWith(QLatin1Char('"'))) return s.section(QLatin1Char(' '), 0, 0);
    QString arg;
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('"')) return arg;
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) ++i;
        arg += s[i];
    }
    return {}; // unterminated quote: not a usable command line
}

// The value of a localised key, most specific first: Key[ll_CC], then Key[ll], then Key.
QString localised(const QHash<QString, QString> &keys, const QString &key) {
    const QString locale = QLocale().name(); // "ru_RU"
    for (const QString &suffix : {locale, locale.section(QLatin1Char('_'), 0, 0)}) {
        const auto it = keys.constFind(key + QLatin1Char('[') + suffix + QLatin1Char(']'));
        if (it != keys.constEnd()) return *it;
    }
    return keys.value(key);
}

} // namespace

std::optional<DesktopEntry> readDesktopEntry(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QHash<QString, QString> keys;
    bool inGroup = false, sawGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            sawGroup = sawGroup || inGroup;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inGroup || eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        if (!keys.contains(key)) keys.insert(key, unescapeValue(line.mid(eq + 1).trimmed()));
    }
    if (!sawGroup) return std::nullopt;

    DesktopEntry entry;
    entry.name = localised(keys, QStringLiteral("Name"));
    entry.icon = keys.value(QStringLiteral("Icon"));
    entry.program = firstArgument(keys.value(QStringLiteral("Exec")));
    entry.visible = keys.value(QStringLiteral("Type")) == QLatin1String("Application") &&
                    keys.value(QStringLiteral("NoDisplay")) != QLatin1String("true") &&
                    keys.value(QStringLiteral("Hidden")) != QLatin1String("true") && !entry.program.isEmpty();
    return entry;
}

} // namespace tessaro
