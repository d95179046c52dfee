#include "update_swap.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUuid>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace tessaro {

namespace {

struct ReadFree {
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriteFree {
    void operator()(archive *a) const { archive_write_free(a); }
};

// A path inside the unpack folder that stays inside it.
bool staysInside(const QString &relative) {
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/'))) return false;
    const QString clean = QDir::cleanPath(relative);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

bool copyData(archive *in, archive *out) {
    const void *block;
    size_t size;
    la_int64_t offset;
    for (;;) {
        const int r = archive_read_data_block(in, &block, &size, &offset);
        if (r == ARCHIVE_EOF) return true;
        if (r != ARCHIVE_OK || archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) return false;
    }
}

} // namespace

bool unpackZip(const QString &archivePath, const QString &folder) {
    // Entry paths are prefixed with the real folder so that no link on the way counts against it.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) return false;
    std::unique_ptr<archive, ReadFree> in(archive_read_new());
    std::unique_ptr<archive, WriteFree> out(archive_write_disk_new());
    archive_read_support_format_zip(in.get());
    // Entry paths are checked here and made absolute under `root`, so libarchive's own absolute-path
    // refusal cannot be used; it still refuses ".." and writing through links.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                  ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 1 << 16) !=
        ARCHIVE_OK)
        return false;

    archive_entry *entry;
    int r;
    while ((r = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK) {
        const QString path = QString::fromUtf8(archive_entry_pathname_utf8(entry));
        if (!staysInside(path)) return false;
        if (const char *link = archive_entry_symlink_utf8(entry)) {
            const QString target = QString::fromUtf8(link);
            if (target.startsWith(QLatin1Char('/')) || !staysInside(QFileInfo(path).path() + '/' + target))
                return false;
        }
        if (const char *hard = archive_entry_hardlink_utf8(entry)) {
            const QString target = QString::fromUtf8(hard);
            if (!staysInside(target)) return false;
            archive_entry_set_hardlink_utf8(entry, (root + '/' + target).toUtf8().constData());
        }
        archive_entry_set_pathname_utf8(entry, (root + '/' + path).toUtf8().constData());
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777); // no set-id bits
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK) return false;
        if (archive_entry_size(entry) > 0 && !copyData(in.get(), out.get())) return false;
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) return false;
    }
    return r == ARCHIVE_EOF && archive_write_close(out.get()) == ARCHIVE_OK;
}

QString shellQuote(const QString &text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString replacementScript(const QString &installed, const QString &unpacked, const QString &tempRoot,
                          qint64 pid) {
    const QString suffix = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString a = shellQuote(installed);
    const QString n = shellQuote(unpacked);
    const QString staged = shellQuote(installed + ".update-" + suffix);
    const QString old = shellQuote(installed + ".previous-" + suffix);
    const QString marker = shellQuote(installed + '/' + QLatin1String(paths::kInstallMarker));
    const QString program = shellQuote(installed + QStringLiteral("/bin/tessaro"));
    // The new copy is staged beside the old one (same file system, so the swap is two renames);
    // the old copy goes only once the new one is in place, and comes back when that fails.
    const QStringList lines{
        QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.3; done").arg(pid),
        QStringLiteral("if [ -f %1 ] && mv -T %2 %3 && mv -T %4 %5; then").arg(marker, n, staged, a, old),
        QStringLiteral("  if mv -T %1 %2; then rm -rf %3; else mv -T %3 %2; fi").arg(staged, a, old),
        QStringLiteral("fi"),
        QStringLiteral("rm -rf %1 %2").arg(staged, shellQuote(tempRoot)),
        QStringLiteral("%1 >/dev/null 2>&1 &").arg(program),
    };
    return lines.join(QLatin1Char('\n'));
}

bool startDetachedScript(const QString &script) {
    QProcess sh;
    sh.setProgram(QStringLiteral("/bin/sh"));
    sh.setArguments({QStringLiteral("-c"), QStringLiteral("set -m; ( ") + script +
                                               QStringLiteral(" ) </dev/null >/dev/null 2>&1 &")});
    // None of the application's own streams: once it has quit, a write to a pipe it held (the shell
    // warns that it has no terminal for job control) would kill the shell before the swap.
    sh.setStandardInputFile(QProcess::nullDevice());
    sh.setStandardOutputFile(QProcess::nullDevice());
    sh.setStandardErrorFile(QProcess::nullDevice());
    return sh.startDetached();
}

} // namespace tessaro
