// tessaroctl: the command-line front end over the application's logic.

#include "command.h"

#include "core/sub_error.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace tessaro::cli {

// A function-local static is built on first use. That lets the Registration objects in other files
// append during their own static initialisation, whatever order the files are initialised in.
QList<Command> &registry() {
    static QList<Command> commands;
    return commands;
}

// Writes UTF-8 and a newline directly through stdio, so it follows whatever buffering setvbuf
// sets, such as the line buffering connect uses.
void out(const QString &text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void err(const QString &text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

std::optional<QString> readTextArg(const QString &arg) {
    QFile file;
    bool opened = arg == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                            : (file.setFileName(arg), file.open(QIODevice::ReadOnly));
    if (!opened) {
        err(QStringLiteral("tessaroctl: %1: %2").arg(arg, file.errorString()));
        return std::nullopt;
    }
    // Read one byte past the cap to know the input is above it, never the whole of a huge one.
    // A pipe gives what it has at each read, so read until the end or past the cap.
    QByteArray bytes;
    // Each read asks for the rest of cap+1 bytes. With a cap of N, a pipe that hands over 600 and
    // then 500 bytes is asked for N+1 and then N+1-600. The loop ends when an empty read signals
    // the end, or when the total passes N.
    for (QByteArray chunk; bytes.size() <= kMaxBodyBytes; bytes += chunk) {
        chunk = file.read(kMaxBodyBytes + 1 - bytes.size());
        if (chunk.isEmpty()) break;
    }
    // Exactly N bytes are accepted; N+1 is refused without reading any further.
    if (bytes.size() > kMaxBodyBytes) {
        err(QStringLiteral("tessaroctl: %1: %2").arg(arg, QString::fromUtf8(kTooLargeMessage)));
        return std::nullopt;
    }
    return QString::fromUtf8(bytes);
}

// Only "-" is read; any other argument is taken as the text itself, not as a file name.
std::optional<QString> textOrStdin(const QString &arg) {
    if (arg != QLatin1String("-")) return arg;
    return readTextArg(arg);
}

namespace {

const char *const kExitCodes = "exit codes: 0 success, 1 input not recognised or rejected, "
                               "2 subscription error, 3 service or network error, 64 usage error";

void printHelp() {
    out(QStringLiteral("usage: tessaroctl COMMAND [ARGS] [OPTIONS]   (options may come before or after "
                       "the arguments)\n\ncommands:"));
    // Commands appear in registry order, grouped by the order the files' registrations ran in.
    for (const auto &c : registry())
        out(QStringLiteral("  %1\n      %2").arg(c.usage, c.summary));
    out(QStringLiteral("\n") + QString::fromLatin1(kExitCodes));
}

// Longest registered name that the leading words spell ("svc ping" before "svc").
const Command *findCommand(const QStringList &words, int &used) {
    // used holds the word count of the best match so far. A name with no more words than that is
    // skipped, so a longer match wins and equal lengths keep the first one registered. For
    // example, ["svc","ping","x"] picks "svc ping" with used 2.
    const Command *best = nullptr;
    for (const auto &c : registry()) {
        const QStringList parts = c.name.split(QLatin1Char(' '));
        if (parts.size() > words.size() || (best && parts.size() <= used)) continue;
        // The size check above makes sure std::equal only reads words that exist.
        if (std::equal(parts.begin(), parts.end(), words.begin())) {
            best = &c;
            used = int(parts.size());
        }
    }
    return best;
}

std::optional<Args> parseArgs(const Command &cmd, const QStringList &words) {
    Args args;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &w = words[i];
        // A bare "--", "-" and any word without the leading dashes are positional, so options may
        // come before or after the arguments.
        if (!w.startsWith(QLatin1String("--")) || w == QLatin1String("--")) {
            args.positional << w;
            continue;
        }
        QString name = w.mid(2);
        QString value;
        const bool inlineValue = name.contains(QLatin1Char('='));
        if (inlineValue) {
            // "--name=value" splits at the first '=', so the value itself may contain more '='.
            value = name.section(QLatin1Char('='), 1);
            name = name.section(QLatin1Char('='), 0, 0);
        }
        // A flag written with "=" is refused unless the same name is also a value option.
        if (cmd.flagOptions.contains(name) && !inlineValue) {
            args.flags << name;
        } else if (cmd.valueOptions.contains(name)) {
            if (!inlineValue) {
                // The next word is taken as the value even if it starts with "--", so "--site
                // --json" stores "--json" as a site.
                if (++i >= words.size()) {
                    err(QStringLiteral("tessaroctl: --%1 needs a value").arg(name));
                    return std::nullopt;
                }
                value = words[i];
            }
            // Repeated value options accumulate in order, and one() later picks the last.
            args.values[name] << value;
        } else {
            err(QStringLiteral("tessaroctl %1: unknown option --%2").arg(cmd.name, name));
            return std::nullopt;
        }
    }
    const auto n = args.positional.size();
    // The positional count must lie between minArgs and maxArgs, where a maxArgs of -1 sets no
    // upper bound.
    if (n < cmd.minArgs || (cmd.maxArgs >= 0 && n > cmd.maxArgs)) {
        err(QStringLiteral("usage: tessaroctl %1").arg(cmd.usage));
        return std::nullopt;
    }
    return args;
}

} // namespace
} // namespace tessaro::cli

int main(int argc, char **argv) {
    using namespace tessaro::cli;
    QCoreApplication app(argc, argv);
    // These names are what a default-constructed QSettings uses to locate its storage.
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARO_APP_VERSION));

    QStringList words = app.arguments().mid(1);
    // A bare invocation prints help but exits 64, while an explicit help request exits 0. Help and
    // --version are recognised only as the first word.
    if (words.isEmpty() || words.first() == QLatin1String("--help") || words.first() == QLatin1String("-h") ||
        words.first() == QLatin1String("help")) {
        printHelp();
        return words.isEmpty() ? exitUsage : exitOk;
    }
    if (words.first() == QLatin1String("--version")) {
        out(QStringLiteral(TESSARO_APP_VERSION));
        return exitOk;
    }
    // used counts the words taken by the command name, and parseArgs gets the rest.
    int used = 0;
    const Command *cmd = findCommand(words, used);
    if (!cmd) {
        err(QStringLiteral("tessaroctl: unknown command \"%1\" (see tessaroctl --help)").arg(words.first()));
        return exitUsage;
    }
    const auto args = parseArgs(*cmd, words.mid(used));
    if (!args) return exitUsage;
    // waitFor runs the event loop until the command's task ends, and its result becomes the
    // process exit code.
    return QCoro::waitFor(cmd->run(*args));
}
