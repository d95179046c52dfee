#pragma once
// One running application per user: the first start listens on a local socket named after the
// application id; a later start hands its arguments over and ends. The socket lives in the user's
// private runtime folder, so no other user can take the name or talk to it.

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace tessaro {

// Hands `arguments` to the running instance; false when none answers.
bool forwardToRunning(const QStringList &arguments);

class InstanceServer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Takes the socket name (a stale socket left by a crashed run is replaced); false when it cannot.
    bool listen();

signals:
    // The arguments of a later start, without the program name.
    void received(const QStringList &arguments);

private:
    QLocalServer server_;
};

} // namespace tessaro
