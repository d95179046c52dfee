#pragma once
// Skipping a test that cannot run on this machine. Where TESSARO_NO_SKIP is set, as CI does, the test
// fails instead, so a run that tested less than everything is never green.

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessaro::testing {
inline bool skipsAreFailures() {
    const char *value = std::getenv("TESSARO_NO_SKIP");
    return value && *value;
}
} // namespace tessaro::testing

#define TESSARO_SKIP(reason)                                                                                 \
    do {                                                                                                     \
        if (::tessaro::testing::skipsAreFailures()) {                                                        \
            GTEST_FAIL() << "cannot run: " << reason << "; TESSARO_NO_SKIP is set, so this is a failure";    \
        } else {                                                                                             \
            GTEST_SKIP() << reason;                                                                          \
        }                                                                                                    \
    } while (0)
