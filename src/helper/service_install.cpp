// Installing and removing the service with the administrator's consent (pkexec).

#include "helper.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <thread>

namespace tessaro::Helper {
namespace {

constexpr int kPkexecCancelled = 126; // the password dialog was dismissed
constexpr int kInstallPings = 30;
constexpr int kInstallPingTimeout = 1;
constexpr std::chrono::milliseconds kInstallPingGap{330};

// The files the install script copies out of the resources folder.
const char *const kSourceFiles[] = {"bin/tessaro-svc", "bin/xray", "bin/sing-box", "geo/geoip.dat",
                                    "geo/geosite.dat"};

bool sourcesPresent(const QString &resources) {
    for (const char *file : kSourceFiles)
        if (!QFileInfo(resources + QLatin1Char('/') + QLatin1String(file)).isFile()) return false;
    return true;
}

// Removes the private folder of the script and everything in it, whatever happened.
struct ScratchFolder {
    QString path;
    ~ScratchFolder() {
        if (!path.isEmpty()) QDir(path).removeRecursively();
    }
};

} // namespace

HelperResult runAsAdmin(const QString &script) {
    // A private 0700 folder: no other user can swap the file before root runs it.
    const ScratchFolder folder{paths::makePrivateTempDir()};
    if (folder.path.isEmpty())
        return unexpected(HelperError{kInstallFailed, QStringLiteral("no private temporary folder")});
    const QString file = folder.path + QLatin1String("/tessaro-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1String(".sh");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(script.toUtf8()) < 0 || !out.flush())
        return unexpected(HelperError{kInstallFailed, out.errorString()});
    out.close();

    QProcess pkexec;
    // Forwarded terminal: from a terminal without a desktop agent, pkexec asks for the password there.
    pkexec.setProcessChannelMode(QProcess::ForwardedChannels);
    pkexec.setInputChannelMode(QProcess::ForwardedInputChannel);
    pkexec.start(QStringLiteral("pkexec"), {QStringLiteral("/bin/sh"), file});
    if (!pkexec.waitForStarted() || !pkexec.waitForFinished(-1) ||
        pkexec.exitStatus() != QProcess::NormalExit)
        return helperFail(kInstallFailed);
    if (pkexec.exitCode() == kPkexecCancelled) return helperFail(kCancelled);
    if (pkexec.exitCode() != 0) return helperFail(kInstallFailed);
    return helperOk();
}

HelperResult install() {
    const QString resources = paths::resourcesDir();
    // Without the cores the script would unregister the old service and then fail half-way.
    if (!sourcesPresent(resources)) return helperFail(kInstallFailed);
    const auto ran = runAsAdmin(installScript(resources));
    if (!ran) return ran;
    for (int attempt = 1; attempt <= kInstallPings; ++attempt) {
        if (call({{"cmd", "ping"}}, kInstallPingTimeout)) return helperOk();
        if (attempt < kInstallPings) std::this_thread::sleep_for(kInstallPingGap);
    }
    return helperFail(kServiceMissing);
}

HelperResult uninstallEverything() {
    return runAsAdmin(removalScript(paths::installDir()));
}

} // namespace tessaro::Helper
