#include "tcp_probe.h"

#include "address_cache.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaro {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kProbesPerThread = 128;
constexpr int kMaxProbeThreads = 8;
// Name lookups of one probe thread run at once on this many helpers, so a slow or dead name (5-10 s
// in the resolver) holds up only its own probe.
constexpr std::size_t kResolversPerThread = 8;
// The epoll tag of the resolved-names wake-up; probe slots are counted from 0.
constexpr std::uint64_t kNamesReady = std::numeric_limits<std::uint64_t>::max();

struct AddrInfoFree {
    void operator()(addrinfo *info) const { freeaddrinfo(info); }
};
using AddrInfoPtr = std::unique_ptr<addrinfo, AddrInfoFree>;

AddrInfoPtr resolve(const std::string &host, int port, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo *result = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &result) != 0) return nullptr;
    return AddrInfoPtr(result);
}

// The address to connect to: the resolver's first answer, or, when that is a fake one, the last
// real address seen for the host. Real answers are remembered.
AddrInfoPtr addressFor(const ProbeTarget &target) {
    AddrInfoPtr info = resolve(target.host, target.port, 0);
    if (!info) return nullptr;
    char numeric[NI_MAXHOST];
    if (getnameinfo(info->ai_addr, info->ai_addrlen, numeric, sizeof numeric, nullptr, 0, NI_NUMERICHOST) !=
        0)
        return info;
    if (!isFakeAddress(numeric)) {
        addressCache::remember(target.host, numeric);
        return info;
    }
    const auto cached = addressCache::lookup(target.host);
    if (!cached) return nullptr;
    return resolve(*cached, target.port, AI_NUMERICHOST);
}

bool isNumericHost(const std::string &host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The addresses of one probe thread's targets. Literal addresses are ready at once; names are
// resolved on a few helper threads at the same time, and each answer is queued for the probe thread
// as it arrives, with an eventfd its epoll watches.
class Resolutions {
public:
    using Answer = std::pair<std::size_t, AddrInfoPtr>; // target index, null when it did not resolve

    Resolutions(const std::vector<ProbeTarget> &targets, std::size_t begin, std::size_t end)
        : targets_(targets)
        , wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
        , left_(end - begin) {
        for (std::size_t i = begin; i < end; ++i) {
            if (isNumericHost(targets[i].host))
                ready_.emplace_back(i, addressFor(targets[i]));
            else
                names_.push_back(i);
        }
        if (wake_ < 0) { // no wake-up to wait on: resolve here, one after another
            for (const std::size_t i : names_)
                ready_.emplace_back(i, addressFor(targets[i]));
            names_.clear();
            return;
        }
        const std::size_t helpers = std::min(names_.size(), kResolversPerThread);
        for (std::size_t t = 0; t < helpers; ++t)
            helpers_.emplace_back([this] { resolveNames(); });
    }
    ~Resolutions() {
        for (auto &helper : helpers_)
            helper.join();
        if (wake_ >= 0) close(wake_);
    }
    Resolutions(const Resolutions &) = delete;
    Resolutions &operator=(const Resolutions &) = delete;

    // Readable while answers wait; -1 when everything was resolved in the constructor.
    int wakeFd() const { return wake_; }
    // Every answer has been taken.
    bool finished() const { return left_ == 0; }

    std::vector<Answer> take() {
        if (wake_ >= 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto n = read(wake_, &count, sizeof count);
        }
        const std::lock_guard guard(lock_);
        std::vector<Answer> answers = std::move(ready_);
        ready_.clear();
        left_ -= answers.size();
        return answers;
    }

private:
    void resolveNames() {
        for (std::size_t k; (k = next_++) < names_.size();) {
            AddrInfoPtr info = addressFor(targets_[names_[k]]);
            {
                const std::lock_guard guard(lock_);
                ready_.emplace_back(names_[k], std::move(info));
            }
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = write(wake_, &one, sizeof one);
        }
    }

    const std::vector<ProbeTarget> &targets_;
    const int wake_;
    std::size_t left_;
    std::vector<std::size_t> names_;
    std::atomic<std::size_t> next_ = 0;
    std::mutex lock_;
    std::vector<Answer> ready_;
    std::vector<std::thread> helpers_;
};

void bindToInterface(int fd, std::uint32_t index) {
    const int value = int(index);
    if (setsockopt(fd, SOL_SOCKET, SO_BINDTOIFINDEX, &value, sizeof value) == 0) return;
    char name[IF_NAMESIZE];
    if (if_indextoname(index, name))
        setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name, socklen_t(strlen(name)));
}

int elapsedMs(Clock::time_point start) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return std::max<int>(1, int(ms));
}

// The handshake's round trip as the kernel timed it, which no wait for this thread to run can
// lengthen (a thousand probes answer within a few milliseconds of each other); the time since
// connect() when the kernel took no sample, as after a resent SYN.
int handshakeMs(int fd, Clock::time_point start) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_rtt > 0)
        return std::max<int>(1, int(info.tcpi_rtt / 1000));
    return elapsedMs(start);
}

// The probes of one thread: each connect starts as soon as its address is known, and all of them are
// waited for together. Names are never looked up on this thread, so a slow one delays neither another
// probe's connect nor the reading of its handshake.
class ProbeBatch {
public:
    ProbeBatch(const std::vector<ProbeTarget> &targets, std::vector<std::optional<int>> &results,
               int timeoutMs, std::uint32_t interfaceIndex)
        : targets_(targets)
        , results_(results)
        , timeout_(timeoutMs)
        , interface_(interfaceIndex) {}

    void run(std::size_t begin, std::size_t end) {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        if (epoll_ < 0) return;
        Resolutions addresses(targets_, begin, end);
        if (addresses.wakeFd() >= 0) {
            epoll_event wake{};
            wake.events = EPOLLIN;
            wake.data.u64 = kNamesReady;
            if (epoll_ctl(epoll_, EPOLL_CTL_ADD, addresses.wakeFd(), &wake) != 0) {
                close(epoll_);
                return;
            }
        }
        for (;;) {
            for (auto &[index, info] : addresses.take()) {
                if (!info) continue;
                start(index, *info);
                collect(0); // read handshakes that already finished before starting the next
            }
            if (addresses.finished() && pending_.empty()) break;
            collect(pending_.empty() ? -1 : nextWaitMs());
        }
        close(epoll_);
    }

private:
    struct Pending {
        std::size_t index;
        int fd;
        Clock::time_point start;
    };

    void start(std::size_t index, const addrinfo &address) {
        const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              address.ai_protocol);
        if (fd < 0) return;
        if (interface_ != 0) bindToInterface(fd, interface_);
        const auto begun = Clock::now();
        if (connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
            results_[index] = elapsedMs(begun);
            close(fd);
            return;
        }
        epoll_event event{};
        event.events = EPOLLOUT;
        event.data.u64 = slots_.size();
        if (errno != EINPROGRESS || epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
            close(fd);
            return;
        }
        slots_.push_back({index, fd, begun});
        pending_.push_back(slots_.size() - 1);
    }

    int nextWaitMs() const {
        auto first = Clock::time_point::max();
        for (auto slot : pending_)
            first = std::min(first, slots_[slot].start);
        const auto left = first + std::chrono::milliseconds(timeout_) - Clock::now();
        return std::max<int>(0, int(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }

    void finish(std::size_t slot, bool connected) {
        Pending &p = slots_[slot];
        if (connected) results_[p.index] = handshakeMs(p.fd, p.start);
        epoll_ctl(epoll_, EPOLL_CTL_DEL, p.fd, nullptr);
        close(p.fd);
        pending_.erase(std::find(pending_.begin(), pending_.end(), slot));
    }

    void collect(int waitMs) {
        epoll_event events[64];
        const int n = epoll_wait(epoll_, events, 64, waitMs);
        for (int i = 0; i < n; ++i) {
            if (events[i].data.u64 == kNamesReady) continue; // taken by the run loop
            const auto slot = std::size_t(events[i].data.u64);
            int error = 0;
            socklen_t size = sizeof error;
            const bool connected =
                getsockopt(slots_[slot].fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
            // Latency is read before anything else is done for this probe.
            finish(slot, connected);
        }
        const auto now = Clock::now();
        const auto timeout = std::chrono::milliseconds(timeout_);
        for (std::size_t k = pending_.size(); k-- > 0;)
            if (now - slots_[pending_[k]].start >= timeout) finish(pending_[k], false);
    }

    const std::vector<ProbeTarget> &targets_;
    std::vector<std::optional<int>> &results_;
    const int timeout_;
    const std::uint32_t interface_;
    int epoll_ = -1;
    std::vector<Pending> slots_;
    std::vector<std::size_t> pending_;
};

} // namespace

int probeThreads(std::size_t count) {
    return int(
        std::clamp<std::size_t>((count + kProbesPerThread - 1) / kProbesPerThread, 1, kMaxProbeThreads));
}

std::vector<std::optional<int>> probeAll(const std::vector<ProbeTarget> &targets, int timeoutMs,
                                         std::uint32_t interfaceIndex) {
    std::vector<std::optional<int>> results(targets.size());
    const int threads = probeThreads(targets.size());
    const std::size_t share = (targets.size() + std::size_t(threads) - 1) / std::size_t(threads);
    auto runShare = [&](int t) {
        const std::size_t begin = std::min(targets.size(), std::size_t(t) * share);
        ProbeBatch(targets, results, timeoutMs, interfaceIndex)
            .run(begin, std::min(targets.size(), begin + share));
    };
    std::vector<std::jthread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(runShare, t);
    runShare(0);
    return results;
}

} // namespace tessaro
