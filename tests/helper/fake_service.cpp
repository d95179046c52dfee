/*
 * Runs a fake service on the service socket, whose path the environment points at a fresh
 * temporary folder before any test runs. A background thread polls the listening socket every 50
 * ms and takes one connection at a time. For each, it reads the request line, stores it under the
 * lock for lastRequest, hands it to the behaviour and closes the connection. The static factories
 * supply behaviours, and the destructor stops the loop through the atomic flag and joins it.
 */
#include "fake_service.h"

#include "helper/helper.h"

#include <QFile>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace tessaro::test {
namespace {

// Reads until a newline arrives or the peer closes or fails. The result can run past the newline,
// or lack one when the peer closed early.
QByteArray readLine(int fd) {
    QByteArray line;
    char buf[4096];
    while (!line.contains('\n')) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        line.append(buf, n);
    }
    return line;
}

// Every program of these tests speaks to a service socket in its own temporary folder, never the
// system's; the folder lets every user in (the impostor tests listen there as another user).
const bool socketInTemporaryFolder = [] {
    // mkdtemp fills in the X's in place. Mode 0777 lets a test running as another user create its
    // socket in the folder.
    char tmpl[] = "/tmp/tessaro-helper-test.XXXXXX";
    const std::string folder = ::mkdtemp(tmpl);
    ::chmod(folder.c_str(), 0777);
    ::setenv("TESSARO_SVC_SOCKET", (folder + "/svc.sock").c_str(), 1);
    return true;
}();

} // namespace

// Any old file at the path is removed first, because bind fails on an existing path.
int listenOnServiceSocket() {
    const QByteArray path = QFile::encodeName(Helper::serviceSocketPath());
    ::unlink(path.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy includes the path's terminating NUL.
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()) + 1);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

FakeService::FakeService(Behaviour serve)
    : serve_(std::move(serve)) {
    fd_ = listenOnServiceSocket();
    if (fd_ < 0)
        ADD_FAILURE() << "the fake service cannot listen on " << Helper::serviceSocketPath().toStdString();
    thread_ = std::thread([this] {
        while (!stopping_) {
            pollfd p{fd_, POLLIN, 0};
            // The 50 ms timeout lets the loop notice stopping_ even when no client connects.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0) continue;
            const QByteArray request = readLine(conn);
            {
                std::lock_guard g(lock_);
                last_ = request;
            }
            // The behaviour runs on the listener thread, so one that blocks, such as silent,
            // delays the next accept until it returns.
            serve_(conn, request);
            ::close(conn);
        }
    });
}

// The flag is set before joining, and the socket is closed only after, so the thread never polls a
// closed descriptor. The join waits for a running behaviour to finish.
FakeService::~FakeService() {
    stopping_ = true;
    thread_.join();
    ::close(fd_);
}

QByteArray FakeService::lastRequest() {
    std::lock_guard g(lock_);
    return last_;
}

FakeService::Behaviour FakeService::reply(QByteArray bytes) {
    return [bytes](int fd, const QByteArray &) {
        ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    };
}

FakeService::Behaviour FakeService::replyInPieces(QByteArray bytes) {
    return [bytes](int fd, const QByteArray &) {
        // Sends at most 3 bytes at a time with 5 ms pauses, so the client receives the reply over
        // many reads.
        for (qsizetype at = 0; at < bytes.size(); at += 3) {
            ::send(fd, bytes.constData() + at, size_t(std::min<qsizetype>(3, bytes.size() - at)),
                   MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
}

FakeService::Behaviour FakeService::silent() {
    return [](int fd, const QByteArray &) {
        // Reads and discards until the client closes or an error occurs; only then does the
        // listener thread close the connection.
        char c;
        while (::recv(fd, &c, 1, 0) > 0) {
        }
    };
}

FakeService::Behaviour FakeService::hangUp() {
    // Does nothing, so the connection is closed as soon as the request line has been read.
    return [](int, const QByteArray &) {};
}

} // namespace tessaro::test
