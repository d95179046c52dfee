#pragma once
// tessaroctl's command table. Each cmd_*.cpp file registers its commands with a static
// `Registration`, so adding a command never touches main.cpp.

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessaro::cli {

// Exit codes, documented in `tessaroctl --help` and the README.
enum Exit : int {
    exitOk = 0,
    exitBadInput = 1,     // input not recognised or rejected (bad site, unknown server, ...)
    exitSubscription = 2, // the subscription yielded no servers or could not be fetched
    exitService = 3,      // the service or the network operation failed
    exitUsage = 64,       // wrong command line
};

struct Args {
    QStringList positional;
    QMap<QString, QStringList> values; // option name (without "--") → values in order
    QStringList flags;                 // flags given (without "--")

    bool flag(const QString &name) const { return flags.contains(name); }
    QStringList all(const QString &name) const { return values.value(name); }
    QString one(const QString &name) const {
        const auto v = values.value(name);
        return v.isEmpty() ? QString() : v.last();
    }
};

struct Command {
    QString name;             // "servers", or "svc ping" for a sub-command
    QString usage;            // "servers SOURCE [--json]"
    QString summary;          // one line for --help
    QStringList valueOptions; // options that take a value ("server", "site", ...)
    QStringList flagOptions;  // options without a value ("json", ...)
    int minArgs = 0;
    int maxArgs = 0; // -1: any number
    std::function<QCoro::Task<int>(const Args &)> run;
};

QList<Command> &registry();

struct Registration {
    explicit Registration(std::initializer_list<Command> commands) {
        for (const auto &c : commands)
            registry().append(c);
    }
};

// Reads the whole of standard input when `arg` is "-", else the named file; absent on failure
// (the error is printed).
std::optional<QString> readTextArg(const QString &arg);

// The argument itself, or standard input when it is "-"; absent when stdin cannot be read.
std::optional<QString> textOrStdin(const QString &arg);

void out(const QString &text); // stdout, a line
void err(const QString &text); // stderr, a line

} // namespace tessaro::cli
