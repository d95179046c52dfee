/*
 * Turns an errno value into reply errors: the system's message followed by the number, optionally
 * prefixed by the core's name.
 */
#include "error.h"

#include <system_error>

namespace tessaro::svc {

SvcError osError(int err) {
    return {std::generic_category().message(err) + " (os error " + std::to_string(err) + ")"};
}

SvcError launchError(const std::string &core, int err) {
    return {core + ": " + osError(err).text};
}

} // namespace tessaro::svc
