// Stand-in for the Telegram proxy program (tgws) in tests: takes the proxy's command line, listens
// on --host/--port, writes a line to --log-file, and appends "<pid> <arguments>" to the file named by
// TGWS_STUB_RECORD. A connection that sends "exit N\n" makes it exit with code N.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string option(int argc, char **argv, const char *name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    return {};
}

void appendLine(const std::string &path, const std::string &line) {
    if (path.empty()) return;
    if (FILE *f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char **argv) {
    std::string record = std::to_string(::getpid());
    for (int i = 1; i < argc; ++i)
        record += std::string(" ") + argv[i];
    appendLine(option(argc, argv, "--log-file"), "tgws stand-in listening");

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(std::atoi(option(argc, argv, "--port").c_str())));
    ::inet_pton(AF_INET, option(argc, argv, "--host").c_str(), &addr.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        std::perror("tgws stand-in: listen");
        return 2;
    }
    // Recorded once listening, so a test that sees the line can connect.
    if (const char *path = std::getenv("TGWS_STUB_RECORD")) appendLine(path, record);

    for (;;) {
        const int conn = ::accept(fd, nullptr, nullptr);
        if (conn < 0) continue;
        char buf[64] = {};
        const ssize_t n = ::recv(conn, buf, sizeof buf - 1, 0);
        ::close(conn);
        if (n > 5 && std::strncmp(buf, "exit ", 5) == 0) return std::atoi(buf + 5);
    }
}
