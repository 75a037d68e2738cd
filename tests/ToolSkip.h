// Cases that need an external program (a peer plug-in, a host, a checker) skip where it is
// missing, so that ctest reports them skipped rather than passed. Under CI (CI=true) the program
// must be there, scripts/setup.sh --test having installed it from scripts/tools.list, so a
// missing one fails the case instead of hiding it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace qv::test {
inline bool underCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}
}  // namespace qv::test

// Ends the case: skipped, or failed under CI. message names the program and its package.
#define QV_SKIP_WITHOUT_TOOL(message)                                                               \
    do {                                                                                            \
        if (::qv::test::underCi()) FAIL() << message << "; under CI set-up must have installed it"; \
        GTEST_SKIP() << message;                                                                    \
    } while (0)
