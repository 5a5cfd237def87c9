#ifndef _WIN32

#include "platform/posix/VolumeSpace.h"

#include <gtest/gtest.h>

namespace korvane::platform {
namespace {

struct TCase {
    const char* Name;
    TBlockCounts Counts;
    std::int64_t Total;
    std::int64_t Free;
};

// The first case is the machine df and the drives page disagreed on: 231.7 GB free to root,
// 72 GB to the user, with 4 KiB blocks.
const TCase kCases[] = {
    {"reserved blocks count in neither figure",
     {4096, 61'000'000, 56'568'000, 17'578'000},
     (61'000'000 - 56'568'000 + 17'578'000) * 4096LL,
     17'578'000 * 4096LL},
    {"nothing reserved: the whole volume", {1024, 1000, 400, 400}, 1000 * 1024LL, 400 * 1024LL},
    {"full to the user, root's share left", {4096, 1000, 50, 0}, 950 * 4096LL, 0},
    {"more free than total blocks uses nothing", {512, 100, 120, 100}, 100 * 512LL, 100 * 512LL},
};

TEST(VolumeSpaceTest, TheCallerSeesWhatItCanWriteAndTheUsedBlocks) {
    for (const auto& test : kCases) {
        const auto space = SpaceForCaller(test.Counts);
        EXPECT_EQ(space.Total, test.Total) << test.Name;
        EXPECT_EQ(space.Free, test.Free) << test.Name;
        EXPECT_LE(space.Free, space.Total) << test.Name;
    }
}

} // namespace
} // namespace korvane::platform

#endif
