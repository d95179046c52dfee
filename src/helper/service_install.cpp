// Installing and removing the service with the administrator's consent (pkexec).

#include "helper.h"

#include "core_sources.h"

#include "platform/paths.h"

#include <QDebug>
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

// Removes the private folder of the script and everything in it, whatever happened.
struct ScratchFolder {
    QString path;
    ~ScratchFolder() {
        if (!path.isEmpty()) QDir(path).removeRecursively();
    }
};

} // namespace

HelperResult runAsAdmin(const QString &script, AdminPurpose purpose) {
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
    pkexec.start(QStringLiteral("pkexec"), adminArguments(purpose, file));
    if (!pkexec.waitForStarted() || !pkexec.waitForFinished(-1) ||
        pkexec.exitStatus() != QProcess::NormalExit)
        return helperFail(kInstallFailed);
    if (pkexec.exitCode() == kPkexecCancelled) return helperFail(kCancelled);
    if (pkexec.exitCode() != 0) return helperFail(kInstallFailed);
    return helperOk();
}

HelperResult install() {
    // Without the cores the script would unregister the old service and then fail half-way, so a
    // missing file fails here, before the password prompt. Files the system provides are staged
    // beside this copy's own as links, which the script's cp follows.
    const CoreSources sources = findCoreSources();
    if (!sources.missing.isEmpty()) return unexpected(coresMissing(sources.missing));
    for (const QString &line : systemSourceLines(sources))
        qInfo().noquote() << line;
    const ScratchFolder staged{paths::makePrivateTempDir()};
    if (staged.path.isEmpty() || !stageCoreSources(sources, staged.path)) return helperFail(kInstallFailed);
    const auto ran = runAsAdmin(installScript(staged.path));
    if (!ran) return ran;
    for (int attempt = 1; attempt <= kInstallPings; ++attempt) {
        if (call({{"cmd", "ping"}}, kInstallPingTimeout)) return helperOk();
        if (attempt < kInstallPings) std::this_thread::sleep_for(kInstallPingGap);
    }
    return helperFail(kServiceMissing);
}

HelperResult uninstallEverything() {
    return runAsAdmin(removalScript(paths::installDir()), AdminPurpose::remove);
}

} // namespace tessaro::Helper
