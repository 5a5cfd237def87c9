// The same walk runs on both systems: these cases run on both, with the rows that need links,
// pipes or mounts on POSIX only. tests/platform/WindowsWalkTest.cpp adds Windows' own.
#include "platform/FolderWalker.h"

#include "platform/ParallelWalk.h"
#include "platform/WalkPart.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include "scan/ScanTestSupport.h"

#include <sys/stat.h>
#endif

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// Windows has no memory file system to mount: the tree stays in the scratch folder.
struct TTreeFolder {
    explicit TTreeFolder(const fs::path& /*folder*/) {}
};
#else
using TTreeFolder = testing::TMemoryFolder;
#endif

// A name as UTF-8 text; on POSIX its bytes as they are.
std::string Text(TNativeStringView name) {
    const auto text = fs::path(name).u8string();
    return std::string(text.begin(), text.end());
}

// Records the walk as text and lets a test act when a folder is entered, or after any event.
class TRecordingSink final : public IFolderWalkSink {
public:
    std::function<void(TNativeStringView)> OnEntered;
    std::function<void()> AfterEach;
    std::vector<std::string> Events;

    void FilesListed(std::int64_t countedBytes, std::int64_t filesSeen) override {
        Events.push_back("files " + std::to_string(countedBytes) + "/" + std::to_string(filesSeen));
        After();
    }
    void LinkedFileListed(const TLinkedFile& file) override {
        Events.push_back("linked " + std::to_string(file.Identity.Object) + " " +
                         std::to_string(file.Bytes) + " " + Text(file.Name));
        After();
    }
    void FileTypeListed(TNativeStringView extension, std::int64_t countedBytes,
                        std::int64_t files) override {
        Events.push_back("type " + Text(extension) + " " + std::to_string(countedBytes) + "/" +
                         std::to_string(files));
        After();
    }
    void FolderEntered(TNativeStringView name) override {
        Events.push_back("enter " + Text(name));
        if (OnEntered) {
            OnEntered(name);
        }
        After();
    }
    void FolderLeft() override {
        Events.push_back("leave");
        After();
    }
    void FolderRead(const TEntryStatus& status, bool listingFailed) override {
        Events.push_back("read " + Describe(status) + (listingFailed ? " failed" : ""));
        After();
    }
    void EntryListed(TNativeStringView name, const TEntryStatus& status) override {
        Events.push_back("entry " + Text(name) + " " + Describe(status));
        After();
    }
    void SubfolderSkipped(TNativeStringView name, const TEntryStatus& status,
                          std::error_code why) override {
        Events.push_back("skipped " + Text(name) + " " + Describe(status) + " " + why.message());
        After();
    }

private:
    static std::string Describe(const TEntryStatus& status) {
        return std::to_string(static_cast<int>(status.Kind)) + " " +
               std::to_string(status.Identity.Device) + ":" +
               std::to_string(status.Identity.Object) + " " + std::to_string(status.Length) + "/" +
               std::to_string(status.Allocated) + " x" + std::to_string(status.Links);
    }
    void After() {
        if (AfterEach) {
            AfterEach();
        }
    }
};

std::vector<std::string> EventsOfWalk(const fs::path& root, std::size_t walkers,
                                      std::size_t recordBudget = kWalkRecordBudget,
                                      TSizeMeasure measure = TSizeMeasure::Length,
                                      TWalkDetail detail = TWalkDetail::Sums) {
    std::atomic<bool> stop{false};
    TRecordingSink sink;
    EXPECT_EQ(WalkFolderTreeWith(root, {1000, measure}, stop, sink, walkers, recordBudget, detail),
              TWalkResult::Finished);
    return sink.Events;
}

#ifndef _WIN32
std::size_t ThreadsOfThisProcess() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}
#endif

// The tree's size. Wine makes files so slowly that the whole tree would take minutes: there it is
// smaller, still far deeper than the bound on open folders, with a folder of files to share.
struct TTreeSize {
    int Folders;
    int Files;
    int Crowd;
    int CombDepth;
};
#ifdef _WIN32
constexpr TTreeSize kTree{150, 400, 600, 80};
#else
constexpr TTreeSize kTree{1500, 4000, 9000, 300};
#endif

// Walker counts compared with one walker, and rounds of each, since which walker hands what to
// which depends on timing. Under Wine a walk of the tree takes seconds: there the counts the
// walk runs with, in fewer rounds.
#ifdef _WIN32
const std::vector<std::size_t> kWalkerCounts{2, 8};
const std::vector<std::size_t> kStopWalkerCounts{1, 2, 8};
constexpr int kRounds = 1;
constexpr int kFewerRounds = 1;
#else
const std::vector<std::size_t> kWalkerCounts{2, 3, 8, 16, 64};
const std::vector<std::size_t> kStopWalkerCounts{1, 2, 8, 16};
constexpr int kRounds = 5;
constexpr int kFewerRounds = 3;
#endif

// What a walk meets, shuffled by a fixed seed: folders with one to hundreds of subfolders, files
// on both sides of the limit, empty folders, files with several names, on POSIX links to folders
// and files and a pipe, a folder of thousands of files, and a comb far deeper than the bound on
// open folders, whose leaves the walk reaches on its way back up.
void BuildTree(const fs::path& root) {
    std::mt19937 random(20261213);
    std::vector<fs::path> folders{root};
    for (int i = 0; i < kTree.Folders; ++i) {
        const auto recent = std::min<std::size_t>(folders.size(), 40);
        const auto& parent = random() % 4 == 0 ? folders[random() % folders.size()]
                                               : folders[folders.size() - 1 - random() % recent];
        folders.push_back(parent / ("d" + std::to_string(i)));
        fs::create_directory(folders.back());
    }
    for (int i = 0; i < kTree.Files; ++i) {
        const auto file = folders[random() % folders.size()] / ("f" + std::to_string(i));
        std::ofstream(file).close();
        fs::resize_file(file, random() % 2000);
    }
#ifndef _WIN32
    for (int i = 0; i < 40; ++i) {
        const auto& where = folders[random() % folders.size()];
        fs::create_directory_symlink(folders[random() % folders.size()],
                                     where / ("link" + std::to_string(i)));
    }
#endif
    // Files with data and several names, which count once by what they occupy.
    for (int i = 0; i < 30; ++i) {
        const auto file = folders[random() % folders.size()] / ("h" + std::to_string(i));
        std::ofstream(file) << std::string(random() % 9000, 'h');
        for (int name = 0; name < 3; ++name) {
            fs::create_hard_link(file, folders[random() % folders.size()] /
                                           ("h" + std::to_string(i) + "_" + std::to_string(name)));
        }
    }
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);
#endif
    // More files than the walker reads at once, in slices that idle walkers share.
    fs::create_directory(root / "crowd");
    for (int i = 0; i < kTree.Crowd; ++i) {
        const auto file = root / "crowd" / ("c" + std::to_string(i));
        std::ofstream(file).close();
        fs::resize_file(file, random() % 2000);
    }
    auto level = root / "comb";
    for (int depth = 0; depth < kTree.CombDepth; ++depth) {
        fs::create_directories(level / "leaf");
        std::ofstream(level / "leaf/f").close();
        fs::resize_file(level / "leaf/f", 1000 + static_cast<std::uintmax_t>(depth));
        level /= "c";
    }
}

// A name of a file with others whose size on disk is over the limit of 1000 bytes.
bool IsNameOfLinkedFile(const fs::directory_entry& entry) {
#ifdef _WIN32
    // The C runtime says one name for every file; the handle tells. Clusters are larger than the
    // limit: any data counts.
    const HANDLE handle =
        CreateFileW(entry.path().c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return read && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           info.nNumberOfLinks > 1 && (info.nFileSizeLow > 0 || info.nFileSizeHigh > 0);
#else
    struct stat status {};
    return ::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_nlink > 1 && status.st_blocks * 512 > 1000;
#endif
}

TEST(FolderWalkerTest, EveryNumberOfWalkersGivesTheEventsOfOneWalk) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    const TTreeFolder memory(root);
    BuildTree(root);
    const auto expected = EventsOfWalk(root, 1);
    // Every folder is entered, listed and left once; links are not entered.
    ASSERT_EQ(expected.size(), 1 + 3 * (kTree.Folders + 1 + 2 * kTree.CombDepth));
    // Many rounds, since which walker hands what to which depends on timing.
    for (const std::size_t walkers : kWalkerCounts) {
        for (int round = 0; round < kRounds; ++round) {
            ASSERT_EQ(EventsOfWalk(root, walkers), expected) << walkers << " walkers";
        }
        // Walkers ahead of the delivery wait after every folder they record.
        ASSERT_EQ(EventsOfWalk(root, walkers, 1), expected) << walkers << " walkers, no room";
    }
    std::atomic<bool> stop{false};
    TRecordingSink sink;
    EXPECT_EQ(WalkFolderTree(root, 1000, stop, sink), TWalkResult::Finished);
    EXPECT_EQ(sink.Events, expected);

    // By allocated size, every name of a file with several names comes out, where one walk
    // meets it.
    const auto onDisk = EventsOfWalk(root, 1, kWalkRecordBudget, TSizeMeasure::Allocated);
    EXPECT_EQ(std::count_if(onDisk.begin(), onDisk.end(),
                            [](const std::string& event) { return event.starts_with("linked"); }),
              std::count_if(fs::recursive_directory_iterator(root), {}, IsNameOfLinkedFile));
    for (const std::size_t walkers : {2, 8}) {
        for (int round = 0; round < kFewerRounds; ++round) {
            ASSERT_EQ(EventsOfWalk(root, walkers, kWalkRecordBudget, TSizeMeasure::Allocated),
                      onDisk)
                << walkers << " walkers";
        }
    }
}

// Every entry by itself, as an export needs it: each folder's own status, each entry that is not
// a folder with what a look at it tells, and a subfolder not entered in its place, whatever the
// number of walkers. The sums stay those of a walk without entries.
TEST(FolderWalkerTest, WalkingWithEntriesReportsEachOnceInTheOrderOfOneWalk) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    const TTreeFolder memory(root);
    BuildTree(root);
    // A file system of its own on POSIX; on Windows a folder like any other.
    const auto mounted = root / "comb" / "mounted";
    fs::create_directory(mounted);
#ifndef _WIN32
    const testing::TMemoryFolder mount(mounted);
#endif

    const auto expected =
        EventsOfWalk(root, 1, kWalkRecordBudget, TSizeMeasure::Allocated, TWalkDetail::Entries);
    std::vector<std::string> sums;
    std::size_t entries = 0;
    for (const auto& event : expected) {
        entries += event.starts_with("entry ") ? 1 : 0;
        if (!event.starts_with("entry ") && !event.starts_with("read ") &&
            !event.starts_with("skipped ")) {
            sums.push_back(event);
        }
    }
    EXPECT_EQ(sums, EventsOfWalk(root, 1, kWalkRecordBudget, TSizeMeasure::Allocated));
    std::size_t others = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->is_symlink() || !it->is_directory()) {
            ++others;
        } else if (it->path() == mounted) {
            it.disable_recursion_pending();
        }
    }
    EXPECT_EQ(entries, others);
#ifndef _WIN32
    struct stat rootStatus {};
    struct stat mountStatus {};
    ASSERT_EQ(::lstat(root.c_str(), &rootStatus), 0);
    ASSERT_EQ(::lstat(mounted.c_str(), &mountStatus), 0);
    EXPECT_EQ(std::count_if(
                  expected.begin(), expected.end(),
                  [](const std::string& event) { return event.starts_with("skipped mounted "); }),
              rootStatus.st_dev != mountStatus.st_dev ? 1 : 0);
#endif

    for (const std::size_t walkers : kWalkerCounts) {
        for (int round = 0; round < kFewerRounds; ++round) {
            ASSERT_EQ(EventsOfWalk(root, walkers, kWalkRecordBudget, TSizeMeasure::Allocated,
                                   TWalkDetail::Entries),
                      expected)
                << walkers << " walkers";
        }
        ASSERT_EQ(EventsOfWalk(root, walkers, 1, TSizeMeasure::Allocated, TWalkDetail::Entries),
                  expected)
            << walkers << " walkers, no room";
    }
}

// Walking with types, each folder's counted files come out summed by extension before its sums,
// whatever the number of walkers; the other events stay those of a walk without types.
TEST(FolderWalkerTest, WalkingWithTypesSumsEachFoldersCountedFilesByExtension) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    const TTreeFolder memory(root);
    BuildTree(root);
    // Extensions for a share of the files, the crowd's too, so that shared slices carry them.
    std::mt19937 random(7);
    const char* const extensions[] = {".txt", ".TXT", ".tar.gz", ".", ".jpg"};
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && !entry.is_symlink() && random() % 3 != 0) {
            files.push_back(entry.path());
        }
    }
    for (const auto& file : files) {
        fs::rename(file, file.string() + extensions[random() % std::size(extensions)]);
    }
    for (const auto measure : {TSizeMeasure::Length, TSizeMeasure::Allocated}) {
        const auto expected = EventsOfWalk(root, 1, kWalkRecordBudget, measure, TWalkDetail::Types);
        std::vector<std::string> sums;
        std::map<std::string, std::int64_t> typeBytes;
        std::int64_t countedBytes = 0;
        for (const auto& event : expected) {
            if (!event.starts_with("type ")) {
                sums.push_back(event);
                std::int64_t bytes = 0;
                if (std::sscanf(event.c_str(), "files %" SCNd64, &bytes) == 1) {
                    countedBytes += bytes;
                }
                continue;
            }
            const auto space = event.rfind(' ');
            typeBytes[event.substr(5, space - 5)] += std::stoll(event.substr(space + 1));
        }
        EXPECT_EQ(sums, EventsOfWalk(root, 1, kWalkRecordBudget, measure));
        // The types add up to what the folders counted, linked files by allocated size aside.
        std::int64_t typedBytes = 0;
        for (const auto& [extension, bytes] : typeBytes) {
            typedBytes += bytes;
        }
        EXPECT_EQ(typedBytes, countedBytes);
        // By allocated size only the linked files have data here; they come with their names.
        if (measure == TSizeMeasure::Length) {
            EXPECT_GT(typeBytes["txt"], 0);
            EXPECT_GT(typeBytes["gz"], 0);
#ifdef _WIN32
            EXPECT_EQ(typeBytes.count("TXT"), 0U);
#else
            EXPECT_GT(typeBytes["TXT"], 0);
#endif
        }
        for (const std::size_t walkers : {2, 8, 64}) {
            ASSERT_EQ(EventsOfWalk(root, walkers, kWalkRecordBudget, measure, TWalkDetail::Types),
                      expected)
                << walkers << " walkers";
            ASSERT_EQ(EventsOfWalk(root, walkers, 1, measure, TWalkDetail::Types), expected)
                << walkers << " walkers, no room";
        }
    }
}

// Records are packed for the replay: the extremes of every field come back whole.
TEST(FolderWalkerTest, RecordsCarryEveryValueWhole) {
    TEntryStatus status;
    status.Kind = TEntryKind::Other;
    status.Length = std::numeric_limits<std::int64_t>::max();
    status.Allocated = std::int64_t{1} << 35;
    status.Links = std::numeric_limits<std::uint64_t>::max();
    status.Identity = {std::numeric_limits<std::uint64_t>::max(), 127};
#ifdef _WIN32
    // Units beyond a byte, and a surrogate pair.
    const TNativeString name = L"caf\u00e9 \n\u65e5\U0001F600";
#else
    // Bytes that are not UTF-8.
    const TNativeString name = "caf\xe9 \n";
#endif
    TRecordChunk chunk;
    for (const auto kind :
         {TWalkRecord::TKind::Read, TWalkRecord::TKind::Entry, TWalkRecord::TKind::Skipped}) {
        TWalkRecord record;
        record.Kind = kind;
        record.Name = name;
        record.Status = status;
        record.ListingFailed = true;
        record.Why = std::make_error_code(std::errc::permission_denied);
        AppendRecord(chunk, record);
    }
    for (const auto kind : {TWalkRecord::TKind::Type, TWalkRecord::TKind::Linked}) {
        TWalkRecord record;
        record.Kind = kind;
        record.Name = name;
        record.CountedBytes = std::numeric_limits<std::int64_t>::max();
        record.FilesSeen = std::numeric_limits<std::int64_t>::max() - 1;
        record.Identity = status.Identity;
        AppendRecord(chunk, record);
    }
    const TNativeChar* at = chunk.data();
    for (const auto kind :
         {TWalkRecord::TKind::Read, TWalkRecord::TKind::Entry, TWalkRecord::TKind::Skipped}) {
        TWalkRecord record;
        at = ReadRecord(at, record);
        EXPECT_EQ(record.Kind, kind);
        EXPECT_EQ(record.Status.Kind, status.Kind);
        EXPECT_EQ(record.Status.Length, status.Length);
        EXPECT_EQ(record.Status.Allocated, status.Allocated);
        EXPECT_EQ(record.Status.Links, status.Links);
        EXPECT_EQ(record.Status.Identity, status.Identity);
        if (kind == TWalkRecord::TKind::Read) {
            EXPECT_TRUE(record.ListingFailed);
        } else {
            EXPECT_EQ(record.Name, name);
        }
        if (kind == TWalkRecord::TKind::Skipped) {
            EXPECT_EQ(record.Why, std::errc::permission_denied);
        }
    }
    for (const auto kind : {TWalkRecord::TKind::Type, TWalkRecord::TKind::Linked}) {
        TWalkRecord record;
        at = ReadRecord(at, record);
        EXPECT_EQ(record.Kind, kind);
        EXPECT_EQ(record.Name, name);
        EXPECT_EQ(record.CountedBytes, std::numeric_limits<std::int64_t>::max());
        if (kind == TWalkRecord::TKind::Type) {
            EXPECT_EQ(record.FilesSeen, std::numeric_limits<std::int64_t>::max() - 1);
        } else {
            EXPECT_EQ(record.Identity, status.Identity);
        }
    }
    EXPECT_EQ(at, chunk.data() + chunk.size());
}

// However many walkers run, the sink hears nothing after the event that asked to stop, what it
// heard is the start of the whole walk, and no thread of the walk outlives it.
TEST(FolderWalkerTest, StopAnywhereEndsTheWalkThereAndLeavesNoThreadBehind) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    const TTreeFolder memory(root);
    BuildTree(root);
    const auto whole = EventsOfWalk(root, 1);
    // Counted after a walk with threads: a sanitizer's runtime starts one of its own with the
    // first thread.
    ASSERT_EQ(EventsOfWalk(root, 8), whole);
#ifndef _WIN32
    // Counted on POSIX only: under Wine one thread more than before runs after one of these
    // walks, which joins every walker before it returns.
    const std::size_t threads = ThreadsOfThisProcess();
#endif
    for (const std::size_t walkers : kStopWalkerCounts) {
        for (const std::size_t stopAfter : {std::size_t{1}, std::size_t{2}, std::size_t{40},
                                            whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(std::to_string(walkers) + " walkers, stop after " +
                         std::to_string(stopAfter));
            std::atomic<bool> stop{false};
            TRecordingSink sink;
            sink.AfterEach = [&] {
                if (sink.Events.size() == stopAfter) {
                    stop.store(true);
                }
            };
            EXPECT_EQ(WalkFolderTreeWith(root, 1000, stop, sink, walkers), TWalkResult::Stopped);
            EXPECT_EQ(sink.Events,
                      std::vector<std::string>(
                          whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(stopAfter)));
#ifndef _WIN32
            EXPECT_EQ(ThreadsOfThisProcess(), threads);
#endif
        }
    }
}

#ifndef _WIN32
// A chain deeper than the bound on open folders: the walk climbs back through ancestors it had to
// close. One of them is found again by name when the folder below it was moved away meanwhile,
// and the walk goes on as if nothing had moved. POSIX only: a Windows folder is reached by its
// path, so the folders below one moved away are not found again there.
TEST(FolderWalkerTest, ClosedAncestorIsFoundAgainWhenTheFolderBelowItMoved) {
    constexpr int kDepth = 200;
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    const TTreeFolder memory(root);
    auto level = root;
    fs::path moving;
    for (int depth = 1; depth <= kDepth; ++depth) {
        level /= "p";
        fs::create_directory(level);
        std::ofstream(level / "f").close();
        fs::resize_file(level / "f", 2000);
        fs::create_directory(level / "leaf");
        moving = depth == 21 ? level : moving;
    }
    const auto expected = EventsOfWalk(root, 1);
    for (const std::size_t walkers : {1, 8}) {
        SCOPED_TRACE(walkers);
        std::atomic<bool> stop{false};
        TRecordingSink sink;
        int entered = 0;
        sink.OnEntered = [&](TNativeStringView name) {
            if (name == "p" && ++entered == kDepth) {
                fs::rename(moving, root / "moved");
            }
        };
        EXPECT_EQ(WalkFolderTreeWith(root, 1000, stop, sink, walkers), TWalkResult::Finished);
        EXPECT_EQ(sink.Events, expected);
        fs::rename(root / "moved", moving);
    }
}
#endif

TEST(FolderWalkerTest, StopTakesEffectBeforeTheNextListing) {
    for (const std::size_t walkers : {1, 8}) {
        SCOPED_TRACE(walkers);
        testing::ScratchFolder scratch;
        scratch.MakeFile("one/f", 1);
        scratch.MakeFile("two/f", 1);
        std::atomic<bool> stop{false};
        TRecordingSink sink;
        sink.OnEntered = [&](TNativeStringView) { stop.store(true); };
        EXPECT_EQ(WalkFolderTreeWith(scratch.Path(), 0, stop, sink, walkers), TWalkResult::Stopped);
        ASSERT_EQ(sink.Events.size(), 2U);
        EXPECT_EQ(sink.Events[0], "files 0/0");
        EXPECT_TRUE(sink.Events[1].starts_with("enter "));
    }
}

// One walker: with more, another may have walked the folder before it was taken away.
TEST(FolderWalkerTest, FolderThatVanishesOrTurnsIntoALinkAfterListingIsNotEntered) {
    struct TCase {
        const char* Name;
        bool ReplaceWithLink;
    };
#ifdef _WIN32
    // Wine makes no links (tests/platform/WindowsWalkTest.cpp walks links made on the host).
    const std::vector<TCase> cases{{"removed", false}};
#else
    const std::vector<TCase> cases{{"removed", false}, {"replaced by a link", true}};
#endif
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        testing::ScratchFolder scratch;
        const auto root = scratch.MakeFolder("root");
        scratch.MakeFile("root/p/f", 3);
        scratch.MakeFile("root/q/f", 4);
        std::atomic<bool> stop{false};
        TRecordingSink sink;
        // Whichever of p and q comes first takes the other away before the walk reaches it.
        sink.OnEntered = [&](TNativeStringView name) {
            const auto other = root / (Text(name) == "p" ? "q" : "p");
            const auto moved = scratch.Path() / "moved";
            if (!fs::exists(moved)) {
                fs::rename(other, moved);
                if (c.ReplaceWithLink) {
                    fs::create_directory_symlink(moved, other);
                }
            }
        };
        EXPECT_EQ(WalkFolderTreeWith(root, 0, stop, sink, 1), TWalkResult::Finished);
        const std::string first = sink.Events[1];
        const std::string files = first == "enter p" ? "files 3/1" : "files 4/1";
        EXPECT_EQ(sink.Events, (std::vector<std::string>{"files 0/0", first, files, "leave"}));
    }
}

TEST(FolderWalkerTest, RootMustBeARealFolder) {
    testing::ScratchFolder scratch;
    scratch.MakeFile("file", 1);
    std::vector<const char*> names{"missing", "file"};
#ifndef _WIN32
    fs::create_directory_symlink(scratch.Path(), scratch.Path() / "link");
    names.push_back("link");
#endif
    std::atomic<bool> stop{false};
    for (const char* name : names) {
        TRecordingSink sink;
        EXPECT_EQ(WalkFolderTree(scratch.Path() / name, 0, stop, sink), TWalkResult::RootNotEntered)
            << name;
        EXPECT_EQ(WalkFolderTreeWith(scratch.Path() / name, 0, stop, sink, 8),
                  TWalkResult::RootNotEntered)
            << name;
        EXPECT_TRUE(sink.Events.empty());
    }
}

// A folder named beyond ASCII is entered and its files counted under its own name, also when
// another walker walked it and its name went through a record.
TEST(FolderWalkerTest, NamesBeyondAsciiAreEnteredAndCounted) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    const fs::path top = fs::path(u8"Überweisungen-日本");
    const std::map<std::string, int> sizes{{"Jänner", 1500}, {"Février", 2500}, {"三月", 3500}};
    for (const auto& [month, size] : sizes) {
        const std::u8string name(month.begin(), month.end());
        scratch.MakeFile(fs::path("root") / top / fs::path(name) / "f",
                         static_cast<std::uintmax_t>(size));
    }
    for (const std::size_t walkers : {1, 2, 8}) {
        const auto events = EventsOfWalk(root, walkers);
        ASSERT_EQ(events.size(), 1 + 3 * (1 + sizes.size())) << walkers << " walkers";
        EXPECT_EQ(events[1], "enter Überweisungen-日本");
        for (const auto& [month, size] : sizes) {
            const auto entered = std::find(events.begin(), events.end(), "enter " + month);
            ASSERT_NE(entered, events.end()) << month;
            EXPECT_EQ(*std::next(entered), "files " + std::to_string(size) + "/1");
        }
    }
}

} // namespace
} // namespace korvane::platform
