#pragma once
// SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C in a terminal) end the event loop like "Выход",
// so the usual quitting runs: the Telegram proxy and the VPN are stopped.

class QObject;

namespace tessaro {

// Routes the signals to QCoreApplication::quit from now on; `parent` owns the watcher.
void quitOnSignals(QObject *parent);

} // namespace tessaro
