#pragma once
// The folder of the running service executable: cores beside it, their documents in data/.

#include "error.h"

#include <string>
#include <variant>

namespace tessaro::svc {

// The folder of /proc/self/exe; "no_dir" when that path has no parent.
std::variant<std::string, SvcError> serviceFolder();

} // namespace tessaro::svc
