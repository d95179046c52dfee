#pragma once
// Small blocking-socket helpers.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro::svc {

// A connected TCP socket (close-on-exec, blocking) or -1 when the connection failed or timed out.
int connectTcp(const std::string &ipv4, std::uint16_t port, std::chrono::milliseconds timeout);

// Sends every byte, retrying partial sends; false on error.
bool sendAll(int fd, std::string_view data);

void setReceiveTimeout(int fd, std::chrono::milliseconds timeout);

} // namespace tessaro::svc
