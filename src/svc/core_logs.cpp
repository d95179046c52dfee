/*
 * Keeps the recent output of each core and picks a short exit message out of it. A detached thread
 * for each pipe cuts the bytes into lines and appends them to a shared CoreLogs. CoreLogs decodes,
 * trims and queues each line per core under one mutex. exitDetail later reads sing-box's queue
 * back to report why it stopped.
 */
#include "core_logs.h"

#include "settings.h"
#include "text.h"

#include <cerrno>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tessaro::svc {
namespace {

// A core that prints without line breaks must not grow the service: longer lines are cut here.
constexpr std::size_t maxLineBytes = 64 * 1024;
constexpr std::size_t detailLength = 160;

void readLines(int fd, const std::string &core, CoreLogs &logs) {
    char buffer[8192];
    std::string pending;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; end of file or any other error ends the loop and closes
        // the pipe.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::string_view chunk(buffer, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(nl + 1)) {
            // The room left is maxLineBytes minus what pending already holds, floored at zero, so
            // an overlong line keeps its first 64 KiB and loses the rest up to its newline.
            // Example: if pending already holds 65536 bytes, the room is 0 and the chunk adds
            // nothing.
            pending.append(
                chunk.substr(0, std::min(nl, maxLineBytes - std::min(pending.size(), maxLineBytes))));
            logs.append(core, pending);
            pending.clear();
        }
        pending.append(chunk.substr(0, maxLineBytes - std::min(pending.size(), maxLineBytes)));
    }
    // Output that ends without a newline is still logged as a last line.
    if (!pending.empty()) logs.append(core, pending);
    ::close(fd);
}

} // namespace

void CoreLogs::reset(const std::string &core) {
    std::lock_guard guard(lock_);
    lines_[core].clear();
}

void CoreLogs::append(const std::string &core, std::string_view rawLine) {
    std::string line = trimEnd(decodeLossy(rawLine));
    std::lock_guard guard(lock_);
    auto &queue = lines_[core];
    queue.push_back(std::move(line));
    // Older lines are dropped from the front, so only the newest coreLogLines stay.
    while (queue.size() > coreLogLines)
        queue.pop_front();
}

std::string CoreLogs::joined(const std::string &core) const {
    std::lock_guard guard(lock_);
    std::string out;
    const auto it = lines_.find(core);
    if (it == lines_.end()) return out;
    bool first = true;
    for (const std::string &line : it->second) {
        if (!first) out += '\n';
        out += line;
        first = false;
    }
    return out;
}

void startOutputReader(int fd, std::string core, std::shared_ptr<CoreLogs> logs) {
    try {
        // The thread owns its own copy of the shared pointer, so the logs stay alive for as long
        // as the pipe is being read.
        std::thread([fd, core = std::move(core), logs = std::move(logs)] {
            readLines(fd, core, *logs);
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the core loses its log, the service goes on.
        ::close(fd);
    }
}

std::string exitDetail(const CoreLogs &logs) {
    std::string all = logs.joined(singboxName);
    // Only one trailing line break is removed, so that output ending in a newline does not make
    // the last line empty.
    if (all.ends_with("\r\n"))
        all.resize(all.size() - 2);
    else if (all.ends_with('\n'))
        all.pop_back();
    const std::size_t nl = all.rfind('\n');
    std::string last = stripColours(nl == std::string::npos ? all : all.substr(nl + 1));
    // The levels are tried in the order listed, not by position. The first one found anywhere in
    // the line cuts away the text before it.
    for (const char *level : {"WARN", "ERROR", "FATAL"}) {
        if (const std::size_t at = last.find(level); at != std::string::npos) {
            last.erase(0, at);
            break;
        }
    }
    return firstScalars(last, detailLength);
}

} // namespace tessaro::svc
