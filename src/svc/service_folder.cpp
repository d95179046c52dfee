/*
 * Reads the /proc/self/exe link and cuts it at the last slash: "/opt/t/svc" gives "/opt/t" and
 * "/svc" gives "/"; a target without a slash, or "/" itself, gives noDir.
 */
#include "service_folder.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace tessaro::svc {

std::variant<std::string, SvcError> serviceFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n < 0) return osError(errno);
    const std::string exe(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos || exe == "/") return SvcError{errors::noDir};
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

} // namespace tessaro::svc
