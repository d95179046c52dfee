#pragma once
// Every networking test program runs in the shared application test environment.

#include "fixtures/app_test_env.h"

namespace tessaro::testing {

inline ::testing::Environment *const netTestEnv =
    ::testing::AddGlobalTestEnvironment(new AppTestEnv("tessaro-net-test"));

} // namespace tessaro::testing
