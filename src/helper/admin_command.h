#pragma once
// What pkexec is asked to run as root. A copy installed from the package runs its scripts through the
// packaged program tessaro-admin, whose polkit actions give the password dialog our own text for each
// purpose; any other copy (the self-contained folder, a build tree) runs them with plain /bin/sh.

#include <QString>
#include <QStringList>

namespace tessaro::Helper {

enum class AdminPurpose { install, remove };

// Where the package installs the program; its polkit actions name exactly this path.
inline constexpr const char *kPackagedAdminProgram = "/usr/libexec/tessaro/tessaro-admin";

// pkexec's arguments for running `script` for `purpose`, for an executable in `executableDir`.
QStringList adminArguments(AdminPurpose purpose, const QString &script, const QString &executableDir);
// The same for the running executable.
QStringList adminArguments(AdminPurpose purpose, const QString &script);

} // namespace tessaro::Helper
