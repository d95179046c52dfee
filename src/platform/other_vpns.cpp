#include "other_vpns.h"

#include <QProcess>

namespace tessaro {
namespace {

// nmcli gives up on its own D-Bus calls after about 25 s; a hung nmcli must not hold a connect longer.
constexpr int kNmcliTimeoutMs = 10000;

// Splits one terse nmcli line at the unescaped ":" separators, undoing the "\:" and "\\" escapes.
QStringList terseFields(const QString &line) {
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            fields.last() += line[++i];
        } else if (c == QLatin1Char(':')) {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

// The lines of `nmcli -t -f NAME,TYPE,STATE connection show --active`: NAME:TYPE:STATE.
QStringList parseActiveVpns(const QByteArray &nmcliOutput) {
    QStringList names;
    for (const QString &line : QString::fromUtf8(nmcliOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = terseFields(line);
        if (f.size() != 3) continue;
        const bool vpn = f[1] == QLatin1String("vpn") || f[1] == QLatin1String("wireguard");
        if (vpn && f[2] == QLatin1String("activated")) names << f[0];
    }
    return names;
}

} // namespace

QStringList otherVPNs() {
    QProcess nmcli;
    // The type and state words are compared as written in English.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    nmcli.setProcessEnvironment(env);
    nmcli.setStandardErrorFile(QProcess::nullDevice());
    nmcli.start(QStringLiteral("nmcli"),
                {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("NAME,TYPE,STATE"),
                 QStringLiteral("connection"), QStringLiteral("show"), QStringLiteral("--active")});
    if (!nmcli.waitForStarted()) return {};
    if (!nmcli.waitForFinished(kNmcliTimeoutMs)) {
        nmcli.kill();
        nmcli.waitForFinished();
        return {};
    }
    return parseActiveVpns(nmcli.readAllStandardOutput());
}

} // namespace tessaro
