// Stand-in for Xray: "xray run -c FILE". Reads its JSON document, then serves SOCKS5 on
// 127.0.0.1:10808 (CONNECT, forwarded directly) and an HTTP proxy on 127.0.0.1:10809.
// Behaviour switches: see stub_core.h (prefix STUB_XRAY_).

#include "stub_core.h"

#include <arpa/inet.h>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Loops over recv until exactly n bytes arrive; returns false on end of file or error, with any
// partial read left in the buffer.
bool readExact(int fd, void *out, std::size_t n) {
    auto *p = static_cast<char *>(out);
    while (n > 0) {
        const ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// Serves one SOCKS5 client: greeting, a no-authentication choice whatever methods were offered, a
// CONNECT request, then a direct connection and a byte relay. Only version 5 and command 1
// (CONNECT) are accepted; anything else closes the client.
void socks(int client) {
    // methods holds 255 bytes because its count head[1] is a single byte.
    unsigned char head[2], methods[255], req[4];
    if (!readExact(client, head, 2) || head[0] != 5 || !readExact(client, methods, head[1]) ||
        !stub::sendAll(client, std::string("\x05\x00", 2)) || !readExact(client, req, 4) || req[1] != 1) {
        ::close(client);
        return;
    }
    std::string host;
    // Address type 1 is IPv4, 3 a length-prefixed domain name and 4 IPv6; any other type leaves
    // host empty, which makes the connection fail below.
    if (req[3] == 1) {
        unsigned char a[4];
        char text[INET_ADDRSTRLEN];
        readExact(client, a, 4);
        host = ::inet_ntop(AF_INET, a, text, sizeof text);
    } else if (req[3] == 3) {
        unsigned char len = 0;
        readExact(client, &len, 1);
        host.resize(len);
        readExact(client, host.data(), len);
    } else if (req[3] == 4) {
        unsigned char a[16];
        char text[INET6_ADDRSTRLEN];
        readExact(client, a, 16);
        host = ::inet_ntop(AF_INET6, a, text, sizeof text);
    }
    unsigned char port[2] = {0, 0};
    readExact(client, port, 2);
    // The port is two bytes in network order, e.g. 0x01 0xBB gives 443.
    const int upstream =
        host.empty() ? -1 : stub::connectTo(host, static_cast<std::uint16_t>(port[0] << 8 | port[1]));
    // The reply is version 5, status 0 on success or 5 otherwise, a reserved byte, address type
    // IPv4 and a zero bound address and port.
    const std::string reply = std::string("\x05", 1) + (upstream >= 0 ? '\x00' : '\x05') +
                              std::string("\x00\x01\x00\x00\x00\x00\x00\x00", 8);
    // The reply is sent even on failure, so the client sees the refusal before the close.
    if (!stub::sendAll(client, reply) || upstream < 0) {
        ::close(client);
        if (upstream >= 0) ::close(upstream);
        return;
    }
    stub::relay(client, upstream);
}

// "host:port" or "[v6]:port" with a default port.
std::pair<std::string, std::uint16_t> hostPort(std::string text, std::uint16_t fallback) {
    // Only a colon with no ']' after it splits off a port: "example.com:8443" gives example.com
    // and 8443, "[::1]" keeps the fallback, "[::1]:8080" gives ::1 and 8080.
    std::uint16_t port = fallback;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos && text.find(']', colon) == std::string::npos) {
        port = static_cast<std::uint16_t>(std::stoi(text.substr(colon + 1)));
        text.resize(colon);
    }
    // Brackets are stripped only when the first character is '['; the last character is dropped as
    // the closing one.
    if (text.size() > 1 && text.front() == '[') text = text.substr(1, text.size() - 2);
    return {text, port};
}

void httpProxy(int client) {
    std::string head;
    char c;
    // Reads one byte at a time so nothing past the blank line ending the header is consumed and
    // later bytes stay in the socket for relay; reading stops at 64 KiB or when the client closes.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && ::recv(client, &c, 1, 0) == 1)
        head += c;
    // The request line is "METHOD TARGET VERSION"; without two spaces the client is dropped.
    const std::size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) {
        ::close(client);
        return;
    }
    const std::string method = head.substr(0, sp1), target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    int upstream = -1;
    // CONNECT is answered by the stub itself with 200 or 502, then raw bytes are tunnelled; the
    // default port is 443.
    if (method == "CONNECT") {
        const auto [host, port] = hostPort(target, 443);
        upstream = stub::connectTo(host, port);
        stub::sendAll(client, upstream >= 0 ? "HTTP/1.1 200 Connection established\r\n\r\n"
                                            : "HTTP/1.1 502 Bad Gateway\r\n\r\n");
    } else if (target.starts_with("http://")) {
        const std::size_t slash = target.find('/', 7);
        const auto [host, port] = hostPort(target.substr(7, slash - 7), 80);
        upstream = stub::connectTo(host, port);
        const std::string path = slash == std::string::npos ? "/" : target.substr(slash);
        if (upstream >= 0) stub::sendAll(upstream, method + " " + path + head.substr(sp2));
    }
    if (upstream < 0) {
        ::close(client);
        return;
    }
    stub::relay(client, upstream);
}

} // namespace

int main(int argc, char **argv) {
    stub::record(argc, argv);
    // The command line must be exactly "run -c FILE"; anything else exits with 2, after the launch
    // has already been recorded.
    if (argc != 4 || std::strcmp(argv[1], "run") != 0 || std::strcmp(argv[2], "-c") != 0) {
        stub::print("usage: xray run -c config.json", true);
        return 2;
    }
    const auto text = stub::readFile(argv[3]);
    // A missing file and a file that is not valid JSON both give the same not-found message and
    // exit code 23.
    if (!text || !nlohmann::json::accept(*text)) {
        stub::print(std::string("Failed to start: main: failed to load config files: [") + argv[3] +
                    "] > open " + argv[3] + ": no such file or directory");
        return 23;
    }
    const stub::Behaviour b = stub::behaviour("STUB_XRAY_");
    if (!b.quiet)
        stub::print("Xray 26.3.27 (Xray, Penetrates Everything.) Custom (go1.26.1 linux/amd64)\n"
                    "A unified platform for anti-censorship.");
    // LINES and ERR_LINES print even under QUIET, which hides only the built-in banner and started
    // lines.
    stub::print(b.lines);
    stub::print(b.errLines, true);
    if (!b.noPort) {
        // Both listeners must open before either one serves; the started line appears only once
        // both are serving.
        const int s = stub::listenOn("127.0.0.1", 10808), h = stub::listenOn("127.0.0.1", 10809);
        if (s < 0 || h < 0) {
            stub::print("Failed to start: app/proxyman/inbound: failed to listen TCP on 10808 > "
                        "address already in use");
            return 23;
        }
        stub::serve(s, socks);
        stub::serve(h, httpProxy);
        if (!b.quiet) stub::print("2026/03/27 12:00:00.000000 [Warning] core: Xray 26.3.27 started");
    }
    // Returns only through runUntilEnd, which ends the process or waits forever while the detached
    // threads serve.
    stub::runUntilEnd(b);
}
