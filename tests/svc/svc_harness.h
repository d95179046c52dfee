#pragma once
// Runs the real tessaro-svc from a temporary service folder beside the stand-in cores, and speaks
// its protocol on the service's socket in that folder. The cores run as the account `coreUser`.
// Tests using it run in a private network namespace (the cores' fixed ports).

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace tessaro::svc::test {

using Json = nlohmann::json;

inline constexpr const char *coreUser = "daemon"; // an account every Debian system has
inline constexpr uid_t otherUid = 65534;          // "another local user"

// A TCP connection to 127.0.0.1:port; -1 when it is refused.
int connectLoopback(std::uint16_t port);

// The socket of the running ServiceRun.
const std::string &serviceSocket();

// A connection to the service's socket; -1 when it is refused.
int connectService();

// Sends `request`, optionally closing the sending side, and returns everything received before
// the service closed; nullopt when nothing came back.
std::optional<std::string> exchange(const std::string &request, bool closeSend = false);

// One command: the request as one line, the reply parsed (null when no reply came).
Json call(const Json &request);

// A loopback HTTP server standing for the internet: answers every request with 200 while
// answering, else closes connections at once.
class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    std::uint16_t port() const { return port_; }
    void setAnswering(bool on) { answering_ = on; }
    int hits() const { return hits_; }
    int refused() const { return refused_; } // connections closed unanswered
    std::vector<std::string> requestLines();

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> answering_{true}, stopping_{false};
    std::atomic<int> hits_{0}, refused_{0};
    std::mutex lock_;
    std::vector<std::string> lines_;
    std::thread thread_;
};

struct ServiceOptions {
    std::map<std::string, std::string> env; // for the service and, through it, the stand-ins
    std::string xray;                       // program copied as "xray"; empty: none
    std::string singbox;                    // program copied as "sing-box"; empty: none
    ServiceOptions();
};

class ServiceRun {
public:
    explicit ServiceRun(ServiceOptions options = {});
    ~ServiceRun();
    ServiceRun(const ServiceRun &) = delete;
    ServiceRun &operator=(const ServiceRun &) = delete;

    const std::string &folder() const { return folder_; }
    pid_t pid() const { return pid_; }
    std::vector<std::string> launches() const; // one line per core launch (see stub_core.h)
    int flushes() const;                       // DNS cache flushes so far
    std::vector<pid_t> cores() const;          // live processes of the folder's xray and sing-box
    std::vector<pid_t> zombieChildren() const;
    int openDescriptors() const;
    int threads() const;
    long residentKb() const;

private:
    std::string folder_;
    pid_t pid_ = -1;
};

// Starting documents accepted by the stand-ins.
std::string xrayDocument();
std::string singboxDocument();
Json startRequest();

// Polls `pred` every 20 ms up to `limit`; true when it became true.
bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit = std::chrono::seconds(30));

std::string readText(const std::string &path);

} // namespace tessaro::svc::test
