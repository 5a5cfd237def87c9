#ifndef _WIN32

#include "platform/posix/VolumeSpace.h"

#include <gtest/gtest.h>

namespace korvane::platform {
namespace {

struct TCase {
    const char* Name;
    TBlockCounts Counts;
    std::int64_t Total;
    std::int64_t Used;
    std::int64_t Free;
};

// The first case is the machine df and the drives page once disagreed on: 231.7 GB free to root,
// 72 GB to the user, with 4 KiB blocks.
const TCase kCases[] = {
    {"reserved blocks are in the total only",
     {4096, 61'000'000, 56'568'000, 17'578'000},
     61'000'000 * 4096LL,
     (61'000'000 - 56'568'000) * 4096LL,
     17'578'000 * 4096LL},
    {"nothing reserved: used and free fill the volume",
     {1024, 1000, 400, 400},
     1000 * 1024LL,
     600 * 1024LL,
     400 * 1024LL},
    {"full to the user, root's share left", {4096, 1000, 50, 0}, 1000 * 4096LL, 950 * 4096LL, 0},
    {"more free than total blocks uses nothing", {512, 100, 120, 100}, 100 * 512LL, 0, 100 * 512LL},
};

TEST(VolumeSpaceTest, FiguresAreDfsSizeUsedAndAvail) {
    for (const auto& test : kCases) {
        const auto space = SpaceFromBlocks(test.Counts);
        EXPECT_EQ(space.Total, test.Total) << test.Name;
        EXPECT_EQ(space.Used, test.Used) << test.Name;
        EXPECT_EQ(space.Free, test.Free) << test.Name;
    }
}

} // namespace
} // namespace korvane::platform

#endif
