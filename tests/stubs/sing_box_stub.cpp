// Stand-in for sing-box: "sing-box run -c FILE -D DIR". Changes into DIR, reads its document and
// serves the control interface named in experimental.clash_api.external_controller, where GET
// /connections answers growing {"downloadTotal":N,"uploadTotal":M}. Prints coloured log lines.
// STUB_SINGBOX_FAIL=tun_slow ends after STUB_SINGBOX_EXIT_AFTER_MS (default 500) with sing-box's
// "open interface take too much time" start error. Other switches: see stub_core.h (prefix STUB_SINGBOX_).
// Like the real one, it creates its TUN device and reads other users' process tables for
// per-program matching, and fails with sing-box's FATAL line when its privileges do not allow that.

#include "stub_core.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string timePrefix = "+0000 2026-03-27 12:00:00 ";

std::string logLine(const std::string &colour, const std::string &level, const std::string &text) {
    return timePrefix + "\x1b[" + colour + "m" + level + "\x1b[0m[0000] " + text;
}

std::atomic<std::uint64_t> served{0};

void control(int client) {
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && ::recv(client, &c, 1, 0) == 1)
        head += c;
    std::string body, status = "404 Not Found";
    if (head.starts_with("GET /connections ")) {
        const std::uint64_t n = ++served;
        body = nlohmann::json{{"downloadTotal", n * 4096},
                              {"uploadTotal", n * 1024},
                              {"connections", nlohmann::json::array()}}
                   .dump();
        status = "200 OK";
    }
    stub::sendAll(client, "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    ::close(client);
}

bool hasTun(const nlohmann::json &doc) {
    const auto inbounds = doc.value("inbounds", nlohmann::json::array());
    return std::any_of(inbounds.begin(), inbounds.end(), [](const nlohmann::json &in) {
        return in.is_object() && in.value("type", "") == "tun";
    });
}

// Whether /dev/net/tun is open to every user, as udev sets it up on a desktop system (some
// containers keep it root's).
bool tunDeviceOpenToAll() {
    struct stat st {};
    return ::stat("/dev/net/tun", &st) == 0 && (st.st_mode & 0006) == 0006;
}

// What the real one does with its privileges, so that it fails here as it would there: a TUN
// inbound creates the device and brings it up (where the device is open to all); per-program
// matching reads the socket links of other users' processes (here the namespace's first process,
// root's). The error text, or nullopt.
std::optional<std::string> privilegedStart(const nlohmann::json &doc) {
    if (hasTun(doc) && tunDeviceOpenToAll()) {
        const int tun = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
        ifreq ifr{};
        ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
        std::strcpy(ifr.ifr_name, "tessaro%d");
        if (tun < 0 || ::ioctl(tun, TUNSETIFF, &ifr) != 0)
            return std::string("start inbound/tun[tun-in]: configure tun interface: ") + std::strerror(errno);
        const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifr.ifr_flags = IFF_UP;
        const bool up = ::ioctl(control, SIOCSIFFLAGS, &ifr) == 0;
        const int error = errno;
        ::close(control);
        if (!up) return std::string("start inbound/tun[tun-in]: set interface up: ") + std::strerror(error);
        // The device lives as long as this descriptor: until the process ends.
    }
    if (doc.value("/route/find_process"_json_pointer, false)) {
        const std::string fds = "/proc/1/fd";
        DIR *dir = ::opendir(fds.c_str());
        if (dir == nullptr) return "initialize process searcher: open " + fds + ": " + std::strerror(errno);
        bool read = false;
        while (const dirent *entry = ::readdir(dir)) {
            char target[256];
            if (entry->d_name[0] == '.') continue;
            read = read || ::readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target) >= 0;
        }
        const int error = errno;
        ::closedir(dir);
        if (!read) return "initialize process searcher: readlink " + fds + ": " + std::strerror(error);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 6 || std::strcmp(argv[1], "run") != 0 || std::strcmp(argv[2], "-c") != 0 ||
        std::strcmp(argv[4], "-D") != 0) {
        stub::print("Usage: sing-box run [flags]", true);
        return 2;
    }
    // sing-box enters its working folder before reading the configuration.
    if (::chdir(argv[5]) != 0) {
        stub::print(
            logLine("31", "FATAL",
                    std::string("set working directory: chdir ") + argv[5] + ": no such file or directory"),
            true);
        return 1;
    }
    stub::record(argc, argv);
    const auto text = stub::readFile(argv[3]);
    const auto doc = text ? nlohmann::json::parse(*text, nullptr, false)
                          : nlohmann::json(nlohmann::json::value_t::discarded);
    if (doc.is_discarded()) {
        stub::print(logLine("31", "FATAL",
                            std::string("read config at ") + argv[3] + ": open " + argv[3] +
                                ": no such file or directory"),
                    true);
        return 1;
    }
    const stub::Behaviour b = stub::behaviour("STUB_SINGBOX_");
    stub::print(b.lines);
    stub::print(b.errLines, true);
    const char *fail = std::getenv("STUB_SINGBOX_FAIL");
    if (fail != nullptr && std::strcmp(fail, "tun_slow") == 0) {
        // The real one gives up only after waiting for the interface.
        std::this_thread::sleep_for(std::chrono::milliseconds(b.exitAfterMs.value_or(500)));
        stub::print(logLine("31", "FATAL",
                            "start service: start inbound/tun[tun-in]: configure tun interface: "
                            "open interface take too much time"),
                    true);
        return 1;
    }
    const auto info = [&](const std::string &text) {
        if (!b.quiet) stub::print(logLine("36", "INFO", text), true);
    };
    info("network: updated default interface eth0, index 2");
    if (const auto error = privilegedStart(doc)) {
        stub::print(logLine("31", "FATAL", "start service: " + *error), true);
        return 1;
    }
    std::string controller;
    if (const auto api = doc.find("experimental"); api != doc.end() && api->is_object())
        controller = api->value("/clash_api/external_controller"_json_pointer, "");
    if (!b.noPort && !controller.empty()) {
        const std::size_t colon = controller.rfind(':');
        const int fd = stub::listenOn(controller.substr(0, colon),
                                      static_cast<std::uint16_t>(std::atoi(controller.c_str() + colon + 1)));
        if (fd < 0) {
            stub::print(logLine("31", "FATAL",
                                "start service: start clash-server: listen tcp " + controller +
                                    ": bind: address already in use"),
                        true);
            return 1;
        }
        stub::serve(fd, control);
        info("clash-api: restful api listening at " + controller);
    }
    info("sing-box started (0.042s)");
    stub::runUntilEnd(b);
}
