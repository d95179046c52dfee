#pragma once
// A stand-in for the service on the service socket (a temporary path for the whole test program):
// every connection's request line is recorded and handed to a behaviour that answers it, or does not.

#include <QByteArray>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace tessaro::test {

// A listening socket at the service socket's path (replacing whatever was there); -1 on failure.
int listenOnServiceSocket();

class FakeService {
public:
    // `serve` gets the connection and the request line read so far; the connection is closed after.
    using Behaviour = std::function<void(int fd, const QByteArray &request)>;

    explicit FakeService(Behaviour serve);
    ~FakeService();
    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;

    QByteArray lastRequest();

    // Behaviours.
    static Behaviour reply(QByteArray bytes);         // writes the bytes as they are
    static Behaviour replyInPieces(QByteArray bytes); // a few bytes at a time, with pauses
    static Behaviour silent();                        // says nothing until the client goes away
    static Behaviour hangUp();                        // closes at once

private:
    int fd_ = -1;
    Behaviour serve_;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    QByteArray last_;
    std::thread thread_;
};

} // namespace tessaro::test
