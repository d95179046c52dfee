#pragma once
// The last output lines of each core, fed by one reader thread per output pipe.

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tessaro::svc {

class CoreLogs {
public:
    void reset(const std::string &core);
    // Decodes and trims one raw line, keeping at most the newest 20 per core.
    void append(const std::string &core, std::string_view rawLine);
    // The queued lines joined with "\n".
    std::string joined(const std::string &core) const;

private:
    mutable std::mutex lock_;
    std::map<std::string, std::deque<std::string>> lines_;
};

// Reads `fd` to its end on a detached thread, one log line per "\n", then closes it; closes it at
// once when no thread can be had.
void startOutputReader(int fd, std::string core, std::shared_ptr<CoreLogs> logs);

// sing-box's last line without colour sequences, from its first level word, cut to 160 characters.
std::string exitDetail(const CoreLogs &logs);

} // namespace tessaro::svc
