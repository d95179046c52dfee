#include "fake_service.h"

#include "helper/helper.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace tessaro::test {
namespace {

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

} // namespace

FakeService::FakeService(Behaviour serve)
    : serve_(std::move(serve)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(Helper::kServicePort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0)
        ADD_FAILURE() << "the fake service cannot listen on port " << Helper::kServicePort;
    thread_ = std::thread([this] {
        while (!stopping_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0) continue;
            const QByteArray request = readLine(conn);
            {
                std::lock_guard g(lock_);
                last_ = request;
            }
            serve_(conn, request);
            ::close(conn);
        }
    });
}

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
        for (qsizetype at = 0; at < bytes.size(); at += 3) {
            ::send(fd, bytes.constData() + at, size_t(std::min<qsizetype>(3, bytes.size() - at)),
                   MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
}

FakeService::Behaviour FakeService::silent() {
    return [](int fd, const QByteArray &) {
        char c;
        while (::recv(fd, &c, 1, 0) > 0) {
        }
    };
}

FakeService::Behaviour FakeService::hangUp() {
    return [](int, const QByteArray &) {};
}

} // namespace tessaro::test
