// The exchange with the service: one connection per request, one JSON line each way.

#include "helper.h"

#include "core/json_util.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessaro::Helper {
namespace {

// Seconds allowed for each send and each receive of one request; a receive that runs out yields
// service_timeout.
constexpr int kPingTimeout = 3;
constexpr int kStartTimeout = 75; // the service's worst case: 8 + 35 s of port waits and a 15 s window
constexpr int kTakeExitTimeout = 3;
constexpr int kTrafficTimeout = 2;
constexpr int kStatusTimeout = 3;
// Bytes taken per recv; a longer reply arrives over several passes of the read loop.
constexpr size_t kReadChunk = 4096;

// Closes the socket whichever way the exchange ends.
class Socket {
public:
    // SOCK_CLOEXEC keeps the descriptor out of any program this process later executes; a failed
    // socket call leaves fd_ at -1, which call reports as service_missing.
    Socket()
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    // Only a descriptor that was opened is closed, and copying is deleted so it is closed once.
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Both timeouts are set before connecting; the path plus its terminating NUL must fit sun_path, so
// with Linux's 108-byte field a 108-byte path is refused, as is an empty one.
bool connectToService(const Socket &s, int timeoutSeconds) {
    const timeval tv{timeoutSeconds, 0};
    ::setsockopt(s.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(s.fd(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const QByteArray path = QFile::encodeName(serviceSocketPath());
    sockaddr_un addr{};
    if (path.isEmpty() || size_t(path.size()) >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    // QByteArray keeps a NUL after its data, so copying size + 1 bytes brings the terminator
    // along.
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()) + 1);
    return ::connect(s.fd(), reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
}

// The uid of the process that listens on the connected socket, as the kernel recorded it.
std::optional<uid_t> listenerUid(const Socket &s) {
    // SO_PEERCRED yields the credentials the kernel recorded for the listening side; a failed or
    // short answer leaves the owner unknown.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(s.fd(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

// Reads until a "\n" has arrived; absent when the stream ends, fails or times out first.
std::optional<QByteArray> readReplyLine(const Socket &s) {
    QByteArray buffer;
    char chunk[kReadChunk];
    for (;;) {
        const ssize_t n = ::recv(s.fd(), chunk, sizeof chunk, 0);
        // A signal interrupting recv is retried; zero bytes (the service closed) and errors,
        // timeouts included, end the wait.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        buffer.append(chunk, n);
        // The whole buffer is returned, including the newline and anything received after it.
        if (buffer.contains('\n')) return buffer;
    }
}

} // namespace

// Root is confirmed as the listener before anything is sent; failures up to the send give
// service_missing, no reply line gives service_timeout, unparsable JSON gives service_bad_reply.
// Only "ok" equal to JSON true succeeds, so "ok": 1 is an error.
Expected<QJsonObject, HelperError> call(const QJsonObject &request, int timeoutSeconds) {
    Socket s;
    if (s.fd() < 0) return helperFail(kServiceMissing);
    if (!connectToService(s, timeoutSeconds)) return helperFail(kServiceMissing);
    // Whoever else holds the path (a leftover from a crash, another user) never sees a request.
    const std::optional<uid_t> owner = listenerUid(s);
    // An absent uid also compares unequal to 0, so an unknown listener is refused like a non-root
    // one.
    if (owner != uid_t(0)) {
        const QString who = owner ? QString::number(*owner) : QStringLiteral("unknown");
        return unexpected(HelperError{
            kServiceMissing, QStringLiteral("the service socket is held by uid %1, not root").arg(who)});
    }

    // One write: a short one means the service is not taking requests. No SIGPIPE when it has gone.
    const QByteArray line = jsonBytes(request) + '\n';
    // send returns -1 on failure, which also differs from the line's size.
    if (::send(s.fd(), line.constData(), size_t(line.size()), MSG_NOSIGNAL) != line.size())
        return helperFail(kServiceMissing);

    const auto reply = readReplyLine(s);
    if (!reply) return helperFail(kServiceTimeout);
    const QJsonDocument doc = QJsonDocument::fromJson(*reply);
    if (!doc.isObject()) return helperFail(kServiceBadReply);
    const QJsonObject object = doc.object();
    if (object.value(QLatin1String("ok")) == QJsonValue(true)) return object;
    // The service's own error text becomes the code; a non-string "error" gives service_error, and
    // a non-string "detail" is dropped.
    const QJsonValue error = object.value(QLatin1String("error"));
    const QJsonValue detail = object.value(QLatin1String("detail"));
    return unexpected(HelperError{error.isString() ? error.toString() : QString::fromLatin1(kServiceError),
                                  detail.isString() ? std::optional(detail.toString()) : std::nullopt});
}

// An empty variable counts as unset, so the protocol's fixed path is used.
QString serviceSocketPath() {
    const QString override = qEnvironmentVariable(protocol::serviceSocketEnv);
    return override.isEmpty() ? QString::fromLatin1(protocol::serviceSocket) : override;
}

QString bundledVersion() {
    return QStringLiteral(TESSARO_SVC_VERSION);
}

bool versionMatches(const QJsonObject &pingReply, const QString &expected) {
    const QJsonValue version = pingReply.value(QLatin1String("version"));
    // Expected "1.2" matches a reply {"version": "1.2"}, but not the number 1.2, which is no
    // string.
    return !expected.isEmpty() && version.isString() && version.toString() == expected;
}

HelperResult check() {
    const auto reply = call({{"cmd", protocol::command::ping}}, kPingTimeout);
    if (!reply) return unexpected(reply.error());
    // A service that answers with another version fails as service_outdated, which reinstallCures
    // treats as curable.
    if (!versionMatches(*reply, bundledVersion())) return helperFail(kServiceOutdated);
    return helperOk();
}

HelperResult start(const QJsonObject &xray, const QJsonObject &singbox, const GuardOptions &guard) {
    // The documents travel as JSON texts inside text fields, not as nested objects.
    const auto reply = call({{"cmd", protocol::command::start},
                             {"xray", jsonString(xray)},
                             {"singbox", jsonString(singbox)},
                             {"strict", guard.strict},
                             {"probe", QJsonArray::fromStringList(guard.probeTargets)}},
                            kStartTimeout);
    // Only success matters; the reply's fields beyond "ok" are not read.
    if (!reply) return unexpected(reply.error());
    return helperOk();
}

std::optional<QString> guardMode() {
    const auto reply = call({{"cmd", protocol::command::status}}, kStatusTimeout);
    if (!reply) return std::nullopt;
    const QJsonValue mode = reply->value(QLatin1String("guard"));
    // A reply without a string "guard" is treated like no answer.
    return mode.isString() ? std::optional(mode.toString()) : std::nullopt;
}

std::optional<QJsonObject> takeExit() {
    const auto reply = call({{"cmd", protocol::command::takeExit}}, kTakeExitTimeout);
    if (!reply) return std::nullopt;
    const QJsonValue report = reply->value(QLatin1String("exit"));
    // A missing or null "exit" means there is no report.
    if (!report.isObject()) return std::nullopt;
    return report.toObject();
}

std::optional<TrafficTotals> traffic() {
    const auto reply = call({{"cmd", protocol::command::traffic}}, kTrafficTimeout);
    // "running" must be exactly true; a down or up value that is not a number reads as 0.
    if (!reply || reply->value(QLatin1String("running")) != QJsonValue(true)) return std::nullopt;
    return TrafficTotals{reply->value(QLatin1String("down")).toDouble(0),
                         reply->value(QLatin1String("up")).toDouble(0)};
}

bool reinstallCures(const QString &code) {
    // service_error, cores_missing and the service's own error texts are not listed, so they
    // return false.
    for (const char *curable :
         {kServiceMissing, kServiceTimeout, kServiceBadReply, kServiceOutdated, kCancelled, kInstallFailed})
        if (code == QLatin1String(curable)) return true;
    return false;
}

} // namespace tessaro::Helper
