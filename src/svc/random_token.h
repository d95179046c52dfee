#pragma once
// Secrets made by the service from the kernel's random source.

#include <string>

namespace tessaro::svc {

// 24 random bytes as 48 lower-case hex digits (fits HTTP headers as they are).
std::string randomToken();

} // namespace tessaro::svc
