// The shell scripts root runs to install and to remove the service.

#include "helper.h"

#include "unit_template.h"

#include <QStringList>

namespace tessaro::Helper {
namespace {

// A path as one shell word: single quotes, each "'" written as '\''.
QString shellQuoted(const QString &path) {
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The unit template, ending in exactly one newline so the here-document terminator stands alone.
QString unitText() {
    QString text = QString::fromUtf8(kServiceUnitTemplate);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

QString coreAccount() {
    const QString override = qEnvironmentVariable("TESSARO_CORE_USER");
    return override.isEmpty() ? QString::fromLatin1(kCoreAccount) : override;
}

QString installScript(const QString &resources) {
    const QString bin = shellQuoted(resources + QLatin1String("/bin"));
    const QString geo = shellQuoted(resources + QLatin1String("/geo"));
    const QStringList lines = {
        QStringLiteral("set -e"),
        // pkexec reports its own refusals as 126 and 127 and passes every other status through, so
        // the script never ends with those two (a missing command would otherwise read as cancelled).
        QStringLiteral("trap 'case $? in 126|127) exit 1 ;; esac' EXIT"),
        QStringLiteral("D=\"/opt/tessaro\""),
        QStringLiteral("U=\"/etc/systemd/system/tessaro-svc.service\""),
        // pkexec names the user who asked; the service serves only that user and root.
        QStringLiteral("O=\"$PKEXEC_UID\""),
        QStringLiteral("case \"$O\" in ''|*[!0-9]*) exit 1 ;; esac"),
        QStringLiteral("C=%1").arg(shellQuoted(coreAccount())),
        QStringLiteral("systemctl disable --now tessaro-svc 2>/dev/null || true"),
        QStringLiteral("sleep 1"),
        // The cores' own unprivileged account.
        QStringLiteral("id -u \"$C\" >/dev/null 2>&1 || useradd --system --user-group --no-create-home "
                       "--home-dir /nonexistent --shell /usr/sbin/nologin \"$C\""),
        // Whatever stands at the service folder's path must not lead root elsewhere: a symlink goes,
        // and the folder is root's alone before anything is copied into it.
        QStringLiteral("if [ -L \"$D\" ]; then rm -f \"$D\"; fi"),
        QStringLiteral("install -d -o root -g root -m 0755 \"$D\""),
        QStringLiteral("if [ -L \"$D\" ] || [ \"$(stat -c %u \"$D\")\" != 0 ]; then exit 1; fi"),
        QStringLiteral("for d in resources data; do if [ -L \"$D/$d\" ]; then rm -f \"$D/$d\"; fi; done"),
        QStringLiteral("install -d -o root -g root -m 0755 \"$D/resources\""),
        QStringLiteral("install -d -o root -g \"$C\" -m 0750 \"$D/data\""),
        QStringLiteral("cp -f %1/tessaro-svc %1/xray %1/sing-box \"$D/\"").arg(bin),
        QStringLiteral("cp -f %1/geoip.dat %1/geosite.dat \"$D/resources/\"").arg(geo),
        QStringLiteral("chown -R root:root \"$D/resources\" \"$D/tessaro-svc\" \"$D/xray\" \"$D/sing-box\""),
        QStringLiteral("chmod -R go-w \"$D\""),
        QStringLiteral("chmod 755 \"$D/tessaro-svc\" \"$D/xray\" \"$D/sing-box\""),
        QStringLiteral("cat > \"$U\" <<'UNIT'"),
        unitText(),
        QStringLiteral("UNIT"),
        QStringLiteral("sed -i \"s/@OWNER_UID@/$O/\" \"$U\""),
        QStringLiteral("chown root:root \"$U\""),
        QStringLiteral("chmod 644 \"$U\""),
        QStringLiteral("{ systemctl daemon-reload && systemctl enable --now tessaro-svc; } || "
                       "{ sleep 2; systemctl daemon-reload && systemctl enable --now tessaro-svc; }"),
    };
    return lines.join(QLatin1Char('\n'));
}

QString uninstallScript() {
    return QStringList{
        QStringLiteral("systemctl disable --now tessaro-svc 2>/dev/null || true"),
        // The service removes its firewall table when it stops; one left by a crashed service goes here.
        QStringLiteral("printf 'table %1\\ndelete table %1\\n' | nft -f - 2>/dev/null || true")
            .arg(QLatin1String(protocol::guard::tableFamily) + u' ' +
                 QLatin1String(protocol::guard::tableName)),
        QStringLiteral("rm -f \"/etc/systemd/system/tessaro-svc.service\""),
        QStringLiteral("systemctl daemon-reload 2>/dev/null || true"),
        QStringLiteral("rm -rf \"/opt/tessaro\""),
        QStringLiteral("userdel %1 2>/dev/null || true").arg(shellQuoted(coreAccount())),
    }
        .join(QLatin1Char('\n'));
}

QString removalScript(const std::optional<QString> &installFolder) {
    QString script = uninstallScript();
    if (installFolder) script += QLatin1String("\nrm -rf ") + shellQuoted(*installFolder) + QLatin1Char('\n');
    return script;
}

} // namespace tessaro::Helper
