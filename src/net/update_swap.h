#pragma once
// The pieces of self-update that touch files outside the running process: unpacking the archive and
// the shell script that swaps the install folder after the application has quit.

#include <QString>

namespace tessaro {

// The top-level folder an update archive must hold.
inline constexpr const char *kPackageFolder = "Tessaro";

// Unpacks a zip archive into `folder`; false on any error, and for any entry that would land
// outside `folder` (absolute paths, "..", writing through links).
bool unpackZip(const QString &archive, const QString &folder);

// `text` as one single-quoted shell word.
QString shellQuote(const QString &text);

// Waits for `pid` to end, moves `unpacked` in beside `installed`, swaps the two (restoring the old
// folder when the swap fails), starts `installed`/bin/tessaro and removes `tempRoot`. Only a folder
// that carries the packaging marker is ever replaced.
QString replacementScript(const QString &installed, const QString &unpacked, const QString &tempRoot,
                          qint64 pid);

// Runs `script` as a detached background job without a terminal; false when /bin/sh cannot start.
bool startDetachedScript(const QString &script);

} // namespace tessaro
