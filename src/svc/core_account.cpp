/*
 * Resolves the cores' account by name through getpwnam_r, and rejects it when either its uid or
 * its gid is zero.
 */
#include "core_account.h"

#include <pwd.h>
#include <vector>

namespace tessaro::svc {

std::optional<CoreAccount> lookupCoreAccount(const std::string &name) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    // A lookup error and an unknown name both give nullopt, because found stays null when no entry
    // matches.
    if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    if (found->pw_uid == 0 || found->pw_gid == 0) return std::nullopt;
    return CoreAccount{found->pw_uid, found->pw_gid};
}

} // namespace tessaro::svc
