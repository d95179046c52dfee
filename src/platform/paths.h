#pragma once
// Where the application keeps its files on Linux, and where it finds its resources.
// Each folder can be redirected by an environment variable (tests, portable runs).

#include <QString>

#include <optional>

namespace tessaro::paths {

// $XDG_CONFIG_HOME/Tessaro (~/.config/Tessaro): settings, the token fallback file.
QString configDir();
// $XDG_DATA_HOME/Tessaro (~/.local/share/Tessaro): telegram.json and other kept files; created on
// first use as a private folder (see makePrivateFolder; a failure to create is left to later file
// operations to report).
QString appSupportDir();
// Creates `dir` when missing and keeps it to its owner: the folder 0700, the files directly in it
// 0600 (installations made with wider modes are tightened). Symbolic links are left alone.
void makePrivateFolder(const QString &dir);
// $XDG_STATE_HOME/Tessaro/logs (~/.local/state/Tessaro/logs): connect.log, tgws.log.
QString logsDir();
// logsDir(), made private with its Tessaro parent (0700, files 0600): logs name servers and hosts.
QString makeLogsDir();
// The resources folder R (bin/ with the service, the cores and tgws; geo/ with the databases):
// $TESSARO_RESOURCES, else <prefix>/share/tessaro for an executable in <prefix>/bin.
QString resourcesDir();
// The self-contained install folder ("Tessaro", holding bin/ and share/) the running executable
// belongs to, only when it carries the packaging marker; absent for a package-manager install.
std::optional<QString> installDir();
// The packaging marker file name inside a self-contained install folder.
inline constexpr const char *kInstallMarker = ".tessaro-portable";
// A fresh private folder (mode 0700) under $XDG_RUNTIME_DIR, else under /tmp; empty on failure.
QString makePrivateTempDir();
// Where the user's own sockets go: $XDG_RUNTIME_DIR when it is an absolute folder, else the
// folder "tessaro-<uid>" in the temporary folder, made with mode 0700 and checked with lstat to be
// a real folder of this user's that no one else may enter; empty when it is not.
QString userRuntimeDir();

} // namespace tessaro::paths
