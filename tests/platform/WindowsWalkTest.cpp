#ifdef _WIN32

#include "platform/FileSystemRedirection.h"
#include "platform/FolderListing.h"
#include "platform/FolderReader.h"
#include "platform/FolderWalker.h"
#include "platform/ParallelWalk.h"
#include "platform/PathErrors.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>
#include <vector>
#include <winioctl.h>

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

// Each walk runs with one walker, with two and with eight: the events are those of one walk.
constexpr std::size_t kWalkers[] = {1, 2, 8};

TWalkResult Walk(const fs::path& root, TFileCounting counting, IFolderWalkSink& sink,
                 std::size_t walkers, TWalkDetail detail = TWalkDetail::Sums) {
    const std::atomic<bool> stop{false};
    return WalkFolderTreeWith(root, counting, stop, sink, walkers, kWalkRecordBudget, detail);
}

// Makes the empty folder `junction` a junction to the folder `target`, as `mklink /J` does; false
// where the system cannot (Wine 8 has no junctions: its mklink /J fails too).
bool MakeJunction(const fs::path& junction, const fs::path& target) {
    std::wstring to = target.wstring();
    if (to.starts_with(L"\\\\?\\")) {
        to.erase(0, 4);
    }
    const std::wstring substitute = L"\\??\\" + to;
    // REPARSE_DATA_BUFFER's mount-point form: tag, data length, reserved, then the offsets and
    // lengths of the two names and the names themselves, each ended by a NUL.
    const auto bytesOf = [](const std::wstring& text) {
        return static_cast<WORD>(text.size() * sizeof(wchar_t));
    };
    std::vector<WORD> header{0, bytesOf(substitute),
                             static_cast<WORD>(bytesOf(substitute) + sizeof(wchar_t)), bytesOf(to)};
    const auto dataLength = static_cast<WORD>(header.size() * sizeof(WORD) + bytesOf(substitute) +
                                              bytesOf(to) + 2 * sizeof(wchar_t));
    std::vector<std::uint8_t> buffer(8 + dataLength);
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, sizeof tag);
    std::memcpy(buffer.data() + 4, &dataLength, sizeof dataLength);
    std::memcpy(buffer.data() + 8, header.data(), header.size() * sizeof(WORD));
    std::memcpy(buffer.data() + 16, substitute.c_str(), bytesOf(substitute) + sizeof(wchar_t));
    std::memcpy(buffer.data() + 16 + bytesOf(substitute) + sizeof(wchar_t), to.c_str(),
                bytesOf(to) + sizeof(wchar_t));

    fs::create_directory(junction);
    const HANDLE handle =
        CreateFileW(junction.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD returned = 0;
    const bool made =
        DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
    CloseHandle(handle);
    return made && (GetFileAttributesW(junction.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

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

    std::vector<std::string> expected{"files:1/10", "+A", "files:2/20", "-", "+B", "files:0/0"};
    for (int level = 0; level < 10; ++level) {
        expected.push_back("+" + std::string(30, 'x'));
        expected.push_back(level == 9 ? "files:1/40" : "files:0/0");
    }
    expected.insert(expected.end(), 11, "-");
    for (const std::size_t walkers : kWalkers) {
        TRecordingSink sink;
        ASSERT_EQ(Walk(scratch.Path() / "root", 5, sink, walkers), TWalkResult::Finished);
        EXPECT_EQ(sink.Events, expected) << walkers << " walkers";
    }
}

TEST(WindowsWalkTest, OnDiskCountsTheAllocationAndReportsFilesWithSeveralNames) {
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    std::ofstream(root / "data", std::ios::binary) << std::string(5000, 'k');
    std::ofstream(root / "linked", std::ios::binary) << std::string(7000, 'k');
    fs::create_hard_link(root / "linked", root / "again");

    // Whole clusters: at least the length, less than twice it for files this size.
    const auto bytes = [](const std::string& event) {
        return std::stoll(event.substr(event.find_last_of(":/") + 1));
    };
    for (const std::size_t walkers : kWalkers) {
        SCOPED_TRACE(std::to_string(walkers) + " walkers");
        TRecordingSink sink;
        ASSERT_EQ(Walk(root, {0, TSizeMeasure::Allocated}, sink, walkers), TWalkResult::Finished);
        ASSERT_EQ(sink.Events.size(), 3U) << ::testing::PrintToString(sink.Events);
        EXPECT_TRUE(sink.Events[0].starts_with("linked:"));
        EXPECT_EQ(sink.Events[0], sink.Events[1]);
        EXPECT_GE(bytes(sink.Events[0]), 7000);
        EXPECT_LT(bytes(sink.Events[0]), 14000);
        EXPECT_TRUE(sink.Events[2].starts_with("files:3/"));
        EXPECT_GE(bytes(sink.Events[2]), 5000);
        EXPECT_LT(bytes(sink.Events[2]), 10000);
    }
}

TEST(WindowsWalkTest, ARootThatIsMissingAFileOrStoppedIsNotWalked) {
    ScratchFolder scratch;
    const auto file = scratch.MakeFile("file", 10);
    scratch.MakeFile("root/sub/x", 10);
    for (const std::size_t walkers : kWalkers) {
        SCOPED_TRACE(std::to_string(walkers) + " walkers");
        TRecordingSink sink;
        std::atomic<bool> stop{false};
        EXPECT_EQ(WalkFolderTreeWith(scratch.Path() / "missing", 0, stop, sink, walkers),
                  TWalkResult::RootNotEntered);
        EXPECT_EQ(WalkFolderTreeWith(file, 0, stop, sink, walkers), TWalkResult::RootNotEntered);
        stop = true;
        EXPECT_EQ(WalkFolderTreeWith(scratch.Path() / "root", 0, stop, sink, walkers),
                  TWalkResult::Stopped);
        EXPECT_TRUE(sink.Events.empty());
    }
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

    for (const std::size_t walkers : kWalkers) {
        SCOPED_TRACE(std::to_string(walkers) + " walkers");
        TRecordingSink sink;
        EXPECT_EQ(Walk(kLinkTree / "dirlink", 0, sink, walkers), TWalkResult::RootNotEntered);
        ASSERT_EQ(Walk(kLinkTree, 0, sink, walkers), TWalkResult::Finished);
        ASSERT_GE(sink.Events.size(), 3u);
        EXPECT_EQ(sink.Events[1], "+real");
        EXPECT_EQ(sink.Events[2], "files:1/1000");
        EXPECT_EQ(sink.Events.size(), 4u);

        // Walking with entries, the folder link is an entry of its own, not a folder, and the
        // real folder's file is reported with its length.
        TRecordingSink entries;
        ASSERT_EQ(Walk(kLinkTree, 0, entries, walkers, TWalkDetail::Entries),
                  TWalkResult::Finished);
        const auto real = std::find(entries.Events.begin(), entries.Events.end(), "+real");
        ASSERT_NE(real, entries.Events.end()) << ::testing::PrintToString(entries.Events);
        EXPECT_EQ(entries.Events.front(), "read");
        // Wine opens what a link points to even when asked for the link itself, so the look at it
        // is refused there and the link is left out, never reported as its target.
        EXPECT_EQ(std::find(entries.Events.begin(), real, "entry:dirlink:other") != real,
                  !RunningUnderWine())
            << ::testing::PrintToString(entries.Events);
        EXPECT_EQ(std::vector<std::string>(real, entries.Events.end()),
                  (std::vector<std::string>{"+real", "read", "entry:inside.bin:1000",
                                            "files:1/1000", "-"}));
    }

    const auto listing = ListFolder(kLinkTree);
    ASSERT_TRUE(listing.has_value());
    EXPECT_EQ(listing->Subfolders, std::vector<TNativeString>{L"real"});
    EXPECT_FALSE(ListFolder(kLinkTree / "dirlink").has_value());
}

// A junction is a reparse point like a link: never entered, neither below the root nor as the
// root, and walking with entries it is an entry of its own.
TEST(WindowsWalkTest, JunctionsAreNeverEntered) {
    ScratchFolder scratch;
    scratch.MakeFile("root/real/inside", 1000);
    scratch.MakeFile("target/outside", 3000);
    const auto junction = scratch.Path() / "root" / "junction";
    const bool made = MakeJunction(junction, scratch.Path() / "target");
    if (RunningUnderWine()) {
        // Pins Wine 8's answer: it makes no junctions, so the symbolic-link rows stand in for
        // reparse points there.
        EXPECT_FALSE(made);
        return;
    }
    if (!made) {
        KORVANE_SKIP_MISSING() << "this system makes no junctions";
    }
    for (const std::size_t walkers : kWalkers) {
        SCOPED_TRACE(std::to_string(walkers) + " walkers");
        TRecordingSink sink;
        EXPECT_EQ(Walk(junction, 0, sink, walkers), TWalkResult::RootNotEntered);
        ASSERT_EQ(Walk(scratch.Path() / "root", 0, sink, walkers), TWalkResult::Finished);
        EXPECT_EQ(sink.Events,
                  (std::vector<std::string>{"files:0/0", "+real", "files:1/1000", "-"}));
        TRecordingSink entries;
        ASSERT_EQ(Walk(scratch.Path() / "root", 0, entries, walkers, TWalkDetail::Entries),
                  TWalkResult::Finished);
        EXPECT_EQ(std::count(entries.Events.begin(), entries.Events.end(), "entry:junction:other"),
                  1)
            << ::testing::PrintToString(entries.Events);
        EXPECT_EQ(std::count(entries.Events.begin(), entries.Events.end(), "+junction"), 0);
    }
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
