#include "support/IsolatedChild.h"
#include "support/ScratchHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <optional>

// Every engine test program starts in a home of its own, whoever runs it and however, and mounts
// what it mounts where no other program sees it.
int main(int argc, char** argv) {
#ifndef _WIN32
    korvane::testing::EnterOwnMountNamespace();
#endif
    std::optional<korvane::testing::TScratchHome> home;
    try {
        home.emplace();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: no scratch home, so no test runs: %s\n", argv[0], error.what());
        return 1;
    }
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
