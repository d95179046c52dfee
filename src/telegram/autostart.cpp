#include "autostart.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessaro::Autostart {
namespace {

// One Exec argument: double-quoted with ", `, $ and \ escaped, "%" doubled (field codes), then the
// backslashes doubled again because the whole value is itself an escaped string.
QString execArgument(const QString &arg) {
    QString quoted;
    for (const QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString entryPath() {
    // The autostart folder sits beside the application's own folder in the XDG config home.
    return QDir::cleanPath(paths::configDir() + QLatin1String("/../autostart/pro.tessaro.mac.desktop"));
}

QString entryText(const QString &executable) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tessaro\n"
                          "Exec=%1 --tray\n"
                          "Terminal=false\n")
        .arg(execArgument(executable));
}

bool isOn() {
    return QFileInfo::exists(entryPath());
}

bool set(bool on) {
    const QString path = entryPath();
    if (!on) {
        QFile::remove(path);
        return true;
    }
    const QString executable = QCoreApplication::applicationFilePath();
    if (executable.isEmpty()) return false;
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray text = entryText(executable).toUtf8();
    return f.write(text) == text.size() && f.flush();
}

} // namespace tessaro::Autostart
