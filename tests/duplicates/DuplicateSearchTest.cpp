// The search on every system, Windows' file identities and times included.
#include "duplicates/DuplicateFinder.h"
#include "duplicates/FileListing.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders first, and truncates, so writing to an existing path replaces
// its bytes instead of appending to them.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Eight files are listed: big/a and big/b are equal; big/grows matches them when listed but grows
// at its first open; big/near differs only in its last byte; small/a-link is a hard link to
// small/a; small/c has the same length as "same" but other bytes.
TEST(DuplicateSearchTest, GroupsEqualFilesAndLeavesOutLinkedNamesNearCopiesAndChangedFiles) {
    ScratchFolder scratch;
    const auto root = scratch.Path() / "tree";
    std::string big(100000, 'x');
    Write(root / "big/a", big);
    Write(root / "big/b", big);
    Write(root / "big/grows", big);
    big.back() = 'y';
    Write(root / "big/near", big);
    Write(root / "small/a", "same");
    Write(root / "small/b", "same");
    fs::create_hard_link(root / "small/a", root / "small/a-link");
    Write(root / "small/c", "diff");

    const std::atomic<bool> stop{false};
    auto list = ListFiles(root, 1, stop);
    ASSERT_FALSE(list.RootNotEntered);
    // 4 files under big plus small/a, small/b, small/a-link and small/c gives 8.
    EXPECT_EQ(list.FilesSeen, 8);
    TDuplicateFinder finder(2);
    int opens = 0;
    // The hook runs on every open, but ++opens == 1 makes it append only on the first open of
    // grows, so its size no longer matches the listing.
    finder.SetOpenHook([&](const fs::path& path) {
        // After it was listed, before it is read.
        if (path.filename() == "grows" && ++opens == 1) {
            std::ofstream(path, std::ios::binary | std::ios::app) << "more";
        }
    });
    const auto report = finder.Find(std::move(list.Files), stop);

    ASSERT_EQ(report.Groups.size(), 2U);
    const auto& first = report.Groups[0];
    ASSERT_EQ(first.Copies.size(), 2U);
    EXPECT_EQ(first.Copies[0].Path, (root / "big" / "a").native());
    EXPECT_EQ(first.Copies[1].Path, (root / "big" / "b").native());
    // A group of two 100000-byte copies is expected to report one copy's size, 100000.
    EXPECT_EQ(first.Wasted(), 100000);
    const auto& second = report.Groups[1];
    ASSERT_EQ(second.Copies.size(), 2U);
    // Only the second copy's path is pinned here. The first is left open, as small/a and its link
    // share one identity.
    EXPECT_EQ(second.Copies[1].Path, (root / "small" / "b").native());
    EXPECT_EQ(report.HardLinks, 1);
    EXPECT_EQ(report.Changed, 1);
    EXPECT_EQ(report.Unreadable, 0);
}

} // namespace
} // namespace korvane::testing
