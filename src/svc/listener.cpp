#include "listener.h"

#include "core_account.h"
#include "net.h"
#include "peer.h"
#include "request.h"
#include "service_commands.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tessaro::svc {
namespace {

constexpr int backlog = 128;
constexpr std::chrono::seconds bindRetry{1};
// Pause after accept fails for want of descriptors or memory, instead of spinning on the error.
constexpr Millis acceptPause{10};

// The folder of the socket is made root-owned 0755 when missing; an existing socket file is
// replaced, anything else at the path is left alone and fails the bind.
int bindListener(const Settings &settings) {
    const std::string &path = settings.socketPath;
    sockaddr_un addr{};
    if (path.empty() || path.size() >= sizeof addr.sun_path) return -1;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) ::mkdir(path.substr(0, slash).c_str(), 0755);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // On Linux the bound file takes the socket's own mode: it never exists with a wider one.
    const bool bound = ::fchmod(fd, 0600) == 0 &&
                       ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
                       ::chown(path.c_str(), settings.ownerUid.value_or(0), static_cast<gid_t>(-1)) == 0 &&
                       ::chmod(path.c_str(), 0600) == 0 && ::listen(fd, backlog) == 0;
    if (!bound) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The request line, or nullopt when a receive fails or the deadline passes first; one deadline
// covers the whole request, however slowly it arrives.
std::optional<std::string> readRequestLine(int fd, Clock::time_point deadline) {
    RequestLine request;
    char buffer[8192];
    for (;;) {
        const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
        if (left <= Millis::zero()) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return std::nullopt;
        if (n == 0 || request.add(std::string_view(buffer, static_cast<std::size_t>(n))))
            return request.bytes();
    }
}

class Listener {
public:
    explicit Listener(std::shared_ptr<ServiceState> state)
        : state_(std::move(state))
        , coreAccount_(lookupCoreAccount(state_->settings.coreUser)) {}

    [[noreturn]] void run() {
        int server;
        while ((server = bindListener(state_->settings)) < 0)
            std::this_thread::sleep_for(bindRetry);
        for (;;) {
            const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    std::this_thread::sleep_for(acceptPause);
                continue;
            }
            admit(fd);
        }
    }

private:
    // Root and the owner only (never the cores' account), decided from the kernel's record of the
    // peer before a byte is read; refused peers get neither a thread nor a read.
    bool allowed(std::optional<uid_t> uid) const {
        if (!uid || (coreAccount_ && *uid == coreAccount_->uid)) return false;
        return *uid == 0 || uid == state_->settings.ownerUid;
    }

    void admit(int fd) {
        const std::optional<uid_t> uid = peerUid(fd);
        if (!allowed(uid)) {
            const std::string reply = errorReply(errors::forbidden);
            (void)!::send(fd, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            ::close(fd);
            return;
        }
        // The last connection is kept for root, so that the owner's connections never lock it out.
        const int limit = uid == uid_t(0) ? maxConnections : maxConnections - 1;
        if (active_.fetch_add(1) >= limit) {
            --active_;
            ::close(fd);
            return;
        }
        try {
            std::thread([this, fd] {
                serve(fd);
                --active_;
            }).detach();
        } catch (const std::system_error &) {
            // No thread to be had (task limit, memory): this connection goes, the service stays.
            --active_;
            ::close(fd);
        }
    }

    void serve(int fd) {
        const auto deadline = Clock::now() + requestDeadline;
        if (const auto line = readRequestLine(fd, deadline)) {
            ServiceCommands commands(*state_);
            if (const auto reply = replyTo(*line, commands)) sendAll(fd, *reply);
        }
        ::close(fd);
    }

    std::shared_ptr<ServiceState> state_;
    const std::optional<CoreAccount> coreAccount_;
    std::atomic<int> active_{0};
};

} // namespace

void startListener(std::shared_ptr<ServiceState> state) {
    // Lives as long as the process: its serving threads refer to it.
    auto *listener = new Listener(std::move(state));
    std::thread([listener] { listener->run(); }).detach();
}

} // namespace tessaro::svc
