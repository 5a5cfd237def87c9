#ifdef _WIN32

#include "platform/FileSystemRedirection.h"
#include "platform/FolderListing.h"
#include "platform/FolderReader.h"
#include "platform/FolderWalker.h"
#include "platform/PathErrors.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <thread>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using korvane::testing::RunningUnderWine;
using korvane::testing::ScratchFolder;

// Writes the walk down as "+name" for a folder entered, "-" for one left and "files:seen/bytes".
class TRecordingSink final : public IFolderWalkSink {
public:
    std::vector<std::string> Events;

    void FilesListed(std::int64_t countedBytes, std::int64_t filesSeen) override {
        Events.push_back("files:" + std::to_string(filesSeen) + "/" + std::to_string(countedBytes));
    }
    void FolderEntered(TNativeStringView name) override {
        Events.push_back("+" + fs::path(name).string());
    }
    void FolderLeft() override { Events.push_back("-"); }
    void LinkedFileListed(const TLinkedFile& file) override {
        Events.push_back("linked:" + std::to_string(file.Bytes));
    }
    void FolderRead(const TEntryStatus& status, bool listingFailed) override {
        Events.push_back(std::string(status.Kind == TEntryKind::Folder ? "read" : "read:?") +
                         (listingFailed ? ":failed" : ""));
    }
    void EntryListed(TNativeStringView name, const TEntryStatus& status) override {
        Events.push_back("entry:" + fs::path(name).string() + ":" +
                         (status.Kind == TEntryKind::File ? std::to_string(status.Length)
                                                          : std::string("other")));
    }
    void SubfolderSkipped(TNativeStringView name, const TEntryStatus& /*status*/,
                          std::error_code /*why*/) override {
        Events.push_back("skipped:" + fs::path(name).string());
    }
};

// Made by scripts/windows-tests.sh from the Linux side, since Wine cannot make links:
// S:\links\tree\{real\inside.bin (1000 bytes), dirlink -> ..\target, filelink ->
// ..\target\outside.bin (3000 bytes)}.
const fs::path kLinkTree = L"S:\\links\\tree";

TEST(WindowsWalkTest, FilesFirstThenEachSubfolderDepthFirstBeyondTheOldPathLimit) {
    ScratchFolder scratch;
    scratch.MakeFile("root/top", 10);
    scratch.MakeFile("root/A/a1", 20);
    scratch.MakeFile("root/A/a2", 5);
    fs::path deep = "root/B";
    for (int level = 0; level < 10; ++level) {
        deep /= std::string(30, 'x');
    }
    scratch.MakeFile(deep / "far", 40);

    TRecordingSink sink;
    const std::atomic<bool> stop{false};
    ASSERT_EQ(WalkFolderTree(scratch.Path() / "root", 5, stop, sink), TWalkResult::Finished);
    std::vector<std::string> expected{"files:1/10", "+A", "files:2/20", "-", "+B", "files:0/0"};
    for (int level = 0; level < 10; ++level) {
        expected.push_back("+" + std::string(30, 'x'));
        expected.push_back(level == 9 ? "files:1/40" : "files:0/0");
    }
    expected.insert(expected.end(), 11, "-");
    EXPECT_EQ(sink.Events, expected);
}

TEST(WindowsWalkTest, OnDiskCountsTheAllocationAndReportsFilesWithSeveralNames) {
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    std::ofstream(root / "data", std::ios::binary) << std::string(5000, 'k');
    std::ofstream(root / "linked", std::ios::binary) << std::string(7000, 'k');
    fs::create_hard_link(root / "linked", root / "again");

    TRecordingSink sink;
    const std::atomic<bool> stop{false};
    ASSERT_EQ(WalkFolderTree(root, {0, TSizeMeasure::Allocated}, stop, sink),
              TWalkResult::Finished);
    ASSERT_EQ(sink.Events.size(), 3U) << ::testing::PrintToString(sink.Events);
    // Whole clusters: at least the length, less than twice it for files this size.
    const auto bytes = [](const std::string& event) {
        return std::stoll(event.substr(event.find_last_of(":/") + 1));
    };
    EXPECT_TRUE(sink.Events[0].starts_with("linked:"));
    EXPECT_EQ(sink.Events[0], sink.Events[1]);
    EXPECT_GE(bytes(sink.Events[0]), 7000);
    EXPECT_LT(bytes(sink.Events[0]), 14000);
    EXPECT_TRUE(sink.Events[2].starts_with("files:3/"));
    EXPECT_GE(bytes(sink.Events[2]), 5000);
    EXPECT_LT(bytes(sink.Events[2]), 10000);
}

TEST(WindowsWalkTest, ARootThatIsMissingAFileOrStoppedIsNotWalked) {
    ScratchFolder scratch;
    const auto file = scratch.MakeFile("file", 10);
    scratch.MakeFile("root/sub/x", 10);
    TRecordingSink sink;
    std::atomic<bool> stop{false};
    EXPECT_EQ(WalkFolderTree(scratch.Path() / "missing", 0, stop, sink),
              TWalkResult::RootNotEntered);
    EXPECT_EQ(WalkFolderTree(file, 0, stop, sink), TWalkResult::RootNotEntered);
    stop = true;
    EXPECT_EQ(WalkFolderTree(scratch.Path() / "root", 0, stop, sink), TWalkResult::Stopped);
    EXPECT_TRUE(sink.Events.empty());
}

// Wine shows a Linux folder link as a reparse-point folder (attributes 0x410) and a link to a
// file as a plain file, so only the folder link is recognised there.
TEST(WindowsWalkTest, FolderLinksAreReparsePointsAndAreNeverEntered) {
    if (!fs::exists(kLinkTree / "real")) {
        KORVANE_SKIP_MISSING() << "the link fixture of scripts/windows-tests.sh is absent";
    }
    std::error_code error;
    const auto tree = TOpenFolder::OpenPath(kLinkTree, error);
    ASSERT_FALSE(error);
    std::map<std::wstring, TEntryKind> kinds;
    TFolderReader reader;
    reader.Start(tree);
    for (TFolderEntry entry; reader.Next(entry);) {
        kinds[std::wstring(entry.Name)] = entry.Kind;
    }
    EXPECT_EQ(kinds[L"dirlink"], TEntryKind::Other);
    EXPECT_EQ(kinds[L"real"], TEntryKind::Folder);
    EXPECT_EQ(kinds.count(L"missing"), 0u);
    EXPECT_FALSE(tree.OpenSubfolder(L"dirlink", error).IsOpen());
    EXPECT_EQ(error, make_error_code(TPathError::ThroughLink));
    TOpenFolder::OpenPath(L"\\\\?\\S:\\links\\tree\\dirlink", error);
    EXPECT_EQ(error, make_error_code(TPathError::ThroughLink));
    if (RunningUnderWine()) {
        EXPECT_EQ(GetFileAttributesW((kLinkTree / "dirlink").c_str()),
                  static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
        EXPECT_EQ(kinds[L"filelink"], TEntryKind::File);
    }

    TRecordingSink sink;
    const std::atomic<bool> stop{false};
    EXPECT_EQ(WalkFolderTree(kLinkTree / "dirlink", 0, stop, sink), TWalkResult::RootNotEntered);
    ASSERT_EQ(WalkFolderTree(kLinkTree, 0, stop, sink), TWalkResult::Finished);
    ASSERT_GE(sink.Events.size(), 3u);
    EXPECT_EQ(sink.Events[1], "+real");
    EXPECT_EQ(sink.Events[2], "files:1/1000");
    EXPECT_EQ(sink.Events.size(), 4u);

    // Walking with entries, the folder link is an entry of its own, not a folder, and the real
    // folder's file is reported with its length.
    TRecordingSink entries;
    ASSERT_EQ(WalkFolderTree(kLinkTree, 0, stop, entries, TWalkDetail::Entries),
              TWalkResult::Finished);
    const auto real = std::find(entries.Events.begin(), entries.Events.end(), "+real");
    ASSERT_NE(real, entries.Events.end()) << ::testing::PrintToString(entries.Events);
    EXPECT_EQ(entries.Events.front(), "read");
    // Wine opens what a link points to even when asked for the link itself, so the look at it is
    // refused there and the link is left out, never reported as its target.
    EXPECT_EQ(std::find(entries.Events.begin(), real, "entry:dirlink:other") != real,
              !RunningUnderWine())
        << ::testing::PrintToString(entries.Events);
    EXPECT_EQ(
        std::vector<std::string>(real, entries.Events.end()),
        (std::vector<std::string>{"+real", "read", "entry:inside.bin:1000", "files:1/1000", "-"}));

    const auto listing = ListFolder(kLinkTree);
    ASSERT_TRUE(listing.has_value());
    EXPECT_EQ(listing->Subfolders, std::vector<TNativeString>{L"real"});
    EXPECT_FALSE(ListFolder(kLinkTree / "dirlink").has_value());
}

// A 64-bit process has no redirection: Wine's Wow64DisableWow64FsRedirection answers FALSE there,
// and the helpers then change nothing. Pairs nest, and each thread keeps its own count.
TEST(WindowsWalkTest, RedirectionHelpersNestPerThreadAndFailSafely) {
    if (RunningUnderWine()) {
        PVOID old = nullptr;
        EXPECT_FALSE(Wow64DisableWow64FsRedirection(&old));
    }
    ScratchFolder scratch;
    scratch.MakeFile("f", 10);
    const auto walkCounts = [&] {
        TRecordingSink sink;
        const std::atomic<bool> stop{false};
        WalkFolderTree(scratch.Path(), 0, stop, sink);
        return sink.Events == std::vector<std::string>{"files:1/10"};
    };
    DisableRedirection();
    DisableRedirection();
    std::thread other([&] {
        RestoreRedirection();
        const TRedirectionGuard guard;
        EXPECT_TRUE(walkCounts());
    });
    other.join();
    RestoreRedirection();
    EXPECT_TRUE(walkCounts());
    RestoreRedirection();
    RestoreRedirection();
    EXPECT_TRUE(walkCounts());
}

} // namespace
} // namespace korvane::platform

#endif
