#pragma once
// The unprivileged system user the cores run as.

#include <optional>
#include <string>
#include <sys/types.h>

namespace tessaro::svc {

struct CoreAccount {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The account named `name` from the user database; nullopt when there is none, or when it is root
// (the cores must never run with root's identity).
std::optional<CoreAccount> lookupCoreAccount(const std::string &name);

} // namespace tessaro::svc
