#include "admin_command.h"

#include <QDir>
#include <QFileInfo>

namespace tessaro::Helper {

QStringList adminArguments(AdminPurpose purpose, const QString &script, const QString &executableDir) {
    // Only the package's own program, beside the package's own executable: the polkit action is
    // bound to its path.
    const QString admin = QDir::cleanPath(executableDir + QLatin1String("/../libexec/tessaro/tessaro-admin"));
    if (admin == QLatin1String(kPackagedAdminProgram) && QFileInfo(admin).isExecutable())
        return {admin,
                purpose == AdminPurpose::install ? QStringLiteral("install") : QStringLiteral("remove"),
                script};
    return {QStringLiteral("/bin/sh"), script};
}

QStringList adminArguments(AdminPurpose purpose, const QString &script) {
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return adminArguments(purpose, script, QFileInfo(exe).absolutePath());
}

} // namespace tessaro::Helper
