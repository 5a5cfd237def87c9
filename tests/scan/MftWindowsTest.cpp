// The Windows side of reading a volume's table: whether this process may open the volume, and
// the scanner's choice that follows. Under Wine the volume calls answer as noted below.
#ifdef _WIN32

#include "platform/NtfsVolumeSource.h"
#include "scan/Scanner.h"
#include "support/ScratchFolder.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace korvane::testing {
namespace {

std::map<TNativeString, std::int64_t> ToMap(const TFolderSizeTable& table) {
    std::map<TNativeString, std::int64_t> map;
    table.ForEach([&](const TNativeString& key, std::int64_t bytes) { map[key] = bytes; });
    return map;
}

TEST(MftWindowsTest, ScanReadsTheVolumeTableOnlyWhereTheVolumeOpensAndGivesTheWalksTable) {
    ScratchFolder scratch;
    scratch.MakeFile("data/a.bin", 5000);
    scratch.MakeFile("data/sub/b.bin", 70000);
    std::string why;
    const auto source = platform::FindNtfsVolumeSource(scratch.Path(), why);
    if (RunningUnderWine()) {
        // Wine calls its drives fixed NTFS volumes and opens one as a device ("\\.\S:"), but
        // fails FSCTL_GET_NTFS_VOLUME_DATA: its volumes are host folders, with no table to read.
        EXPECT_FALSE(source.has_value());
        EXPECT_FALSE(why.empty());
        RecordProperty("WineAnswer", why);
        std::printf("Wine's answer: %s\n", why.c_str());
    }
    const auto root = scratch.Path() / "data";
    for (const auto measure : {platform::TSizeMeasure::Length, platform::TSizeMeasure::Allocated}) {
        TScanner fast;
        fast.Scan(root, 0, measure);
        fast.Wait();
        TScanner walked;
        walked.AllowVolumeTable(false);
        walked.Scan(root, 0, measure);
        walked.Wait();
        ASSERT_TRUE(fast.ScanDone());
        ASSERT_TRUE(walked.ScanDone());
        EXPECT_EQ(fast.Method(), source ? TScanMethod::VolumeTable : TScanMethod::Walk);
        EXPECT_EQ(walked.Method(), TScanMethod::Walk);
        EXPECT_EQ(ToMap(fast.FolderList()), ToMap(walked.FolderList()));
    }
}

} // namespace
} // namespace korvane::testing

#endif
