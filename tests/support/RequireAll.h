#pragma once

#include "support/ScratchHome.h"

#include <gtest/gtest.h>

// Leaves a test that cannot run for want of a capability of this machine: skipped, or failed when
// KORVANE_REQUIRE_ALL=1 asks that every test run. Streams its reason like GTEST_SKIP():
//     KORVANE_SKIP_MISSING() << "no loop device";
#define KORVANE_SKIP_MISSING()                                                                     \
    return ::testing::internal::AssertHelper(                                                      \
               ::korvane::testing::RequireAll() ? ::testing::TestPartResult::kFatalFailure         \
                                                : ::testing::TestPartResult::kSkip,                \
               __FILE__, __LINE__,                                                                 \
               ::korvane::testing::RequireAll()                                                    \
                   ? "KORVANE_REQUIRE_ALL=1 asks that every test run, but this one cannot"         \
                   : "") = ::testing::Message()
