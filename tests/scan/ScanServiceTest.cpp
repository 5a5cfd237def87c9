/*
 * Exercises TScanService from the outside: entries built from drives and added folders, scans
 * started, polled and cancelled, rescans that hand a new result over, the measure and file size
 * limit, saved scans opened from JSON, and folders kept in in-memory settings. Each test builds a
 * scratch tree, creates a service over a drive list and a settings object, and drives it with
 * Scan, Rescan or Cancel. It then waits with PollUntilIdle and reads sizes through RootTotal. A
 * settings object can be shared by several services in one test, so a later service starts from
 * what an earlier one stored.
 */
#include "scan/ScanService.h"

#include "platform/PathForms.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;
using platform::TSizeMeasure;

// Polls as the drives page's timer does until no entry scans; what the polls reported.
std::vector<TScanPoll> PollUntilIdle(TScanService& service) {
    std::vector<TScanPoll> polls;
    while (true) {
        // Poll comes before the Scanning check, so the poll taken just after the last scan ends is
        // still collected.
        auto poll = service.Poll();
        // Polls that report no change are dropped, so callers see only the polls that carry news.
        if (poll.Changed) {
            polls.push_back(std::move(poll));
        }
        if (!service.Scanning()) {
            return polls;
        }
        // Yields between polls instead of sleeping; the loop ends only once Scanning reports
        // false.
        std::this_thread::yield();
    }
}

// Reads the size recorded for the result's root path, looked up by its native folder key; a
// missing root reads as 0 and fails the size checks.
std::int64_t RootTotal(const PScanResult& result) {
    const auto source = result->Source();
    return source.Scan->FolderSize(platform::path_forms::NativeFolderKey(source.RootPath))
        .value_or(0);
}

// Scratch is declared before Small and Big, so it exists when their initialisers create the
// folders. Totals by length are 100 for small, and 5000 + 10 = 5010 in two files for big.
struct ServiceFixture {
    ScratchFolder Scratch;
    fs::path Small = Scratch.MakeFolder("small");
    fs::path Big = Scratch.MakeFolder("big");
    TScanSettingsInMemory Settings{TSizeMeasure::Length};

    ServiceFixture() {
        Scratch.MakeFile("small/a", 100);
        Scratch.MakeFile("big/x/b", 5000);
        Scratch.MakeFile("big/c", 10);
    }
};

TEST(ScanServiceTest, TwoEntriesScanSideBySideThroughTheirStates) {
    ServiceFixture tree;
    TDriveInfo drive;
    drive.Path = tree.Small;
    drive.Caption = "Small drive";
    TScanService service({drive}, tree.Settings);
    // The drive entry is listed before the added folder, which is why the entries are indexed 0
    // and 1 below.
    const auto added = service.AddFolders({tree.Big});
    ASSERT_EQ(added.Added.size(), 1U);
    ASSERT_EQ(service.Entries().size(), 2U);
    const auto& small = *service.Entries()[0];
    const auto& big = *service.Entries()[1];
    EXPECT_TRUE(small.IsDrive());
    EXPECT_FALSE(big.IsDrive());
    EXPECT_EQ(service.Find(added.Added[0]), &big);
    EXPECT_EQ(small.Status(), TScanItemStatus::isReadyForScan);

    // Both scans start before any poll, so they run side by side and neither has a result yet.
    service.Scan(small.Id());
    service.Scan(big.Id());
    EXPECT_EQ(small.Status(), TScanItemStatus::isScanInProgress);
    EXPECT_EQ(big.Status(), TScanItemStatus::isScanInProgress);
    EXPECT_EQ(small.Result(), nullptr);
    EXPECT_TRUE(service.Scanning());
    for (const auto& poll : PollUntilIdle(service)) {
        EXPECT_EQ(poll.Show, nullptr) << "only a rescan hands its result over";
    }

    ASSERT_EQ(small.Status(), TScanItemStatus::isScanDone);
    ASSERT_EQ(big.Status(), TScanItemStatus::isScanDone);
    ASSERT_NE(small.Result(), nullptr);
    EXPECT_EQ(small.Result()->Entry(), small.Id());
    EXPECT_FALSE(small.Result()->IsSaved());
    EXPECT_EQ(RootTotal(small.Result()), 100);
    EXPECT_EQ(RootTotal(big.Result()), 5010);
    EXPECT_EQ(big.Result()->Counts().Files, 2);
    EXPECT_TRUE(small.Result()->Source().Scan->CanDelete());
    // A drive entry's result carries the drive's figures; a folder's those of its drive.
    EXPECT_EQ(small.Result()->Source().DriveCaption, "Small drive");

    // A cancelled scan leaves the entry ready again, without a result.
    service.Scan(big.Id());
    // Cancelled before any poll: the entry is ready again at once, and Scanning is false with no
    // waiting.
    service.Cancel(big.Id());
    EXPECT_EQ(big.Status(), TScanItemStatus::isReadyForScan);
    EXPECT_EQ(big.Result(), nullptr);
    EXPECT_FALSE(service.Scanning());
}

TEST(ScanServiceTest, ChangedCountingMarksFinishedScansOutOfDateAndIsKept) {
    ServiceFixture tree;
    TScanService service({}, tree.Settings);
    service.AddFolders({tree.Big});
    const auto& big = *service.Entries()[0];
    // With a limit of 1000, the 10-byte file is left out and only the 5000-byte one counts.
    service.SetFileSizeLimit(1000);
    service.Scan(big.Id());
    PollUntilIdle(service);
    ASSERT_NE(big.Result(), nullptr);
    EXPECT_EQ(RootTotal(big.Result()), 5000);
    EXPECT_FALSE(service.OutOfDate(big));

    struct TChange {
        const char* Name;
        std::int64_t Limit;
        TSizeMeasure Measure;
        bool OutOfDate;
    };
    // The result is out of date whenever the current limit or measure differs from the one it was
    // scanned with. Going back to 1000 and Length clears that, and each SetMeasure is written to
    // the settings.
    for (const auto& change : {
             TChange{"other limit", 0, TSizeMeasure::Length, true},
             TChange{"other measure", 1000, TSizeMeasure::Allocated, true},
             TChange{"back as scanned", 1000, TSizeMeasure::Length, false},
         }) {
        service.SetFileSizeLimit(change.Limit);
        service.SetMeasure(change.Measure);
        EXPECT_EQ(service.OutOfDate(big), change.OutOfDate) << change.Name;
        EXPECT_EQ(tree.Settings.Measure(), change.Measure) << change.Name;
    }

    // A new service reads the measure back from the settings.
    service.SetMeasure(TSizeMeasure::Allocated);
    // Constructed over the same settings object, so it starts with the measure stored just above.
    TScanService later({}, tree.Settings);
    EXPECT_EQ(later.Measure(), TSizeMeasure::Allocated);
}

TEST(ScanServiceTest, ARescanFindsItsEntryByIdentityAndHandsTheNewResultOver) {
    ServiceFixture tree;
    TScanService service({}, tree.Settings);
    // Two entries whose texts share a beginning: the rescan goes by identity, not by a name.
    const auto ids = service.AddFolders({tree.Big, tree.Scratch.MakeFolder("big2")}).Added;
    ASSERT_EQ(ids.size(), 2U);
    service.Scan(ids[0]);
    PollUntilIdle(service);
    const auto first = service.Find(ids[0])->Result();
    ASSERT_NE(first, nullptr);

    // A 700-byte file added after the first scan makes the rescan total 5010 + 700 = 5710.
    tree.Scratch.MakeFile("big/d", 700);
    service.Rescan(ids[0]);
    // A rescan of one entry leaves the other entry untouched.
    EXPECT_EQ(service.Find(ids[1])->Status(), TScanItemStatus::isReadyForScan);
    const auto polls = PollUntilIdle(service);
    ASSERT_FALSE(polls.empty());
    // The last changed poll is the one that hands the rescanned result over in Show.
    const auto shown = polls.back().Show;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, service.Find(ids[0])->Result());
    EXPECT_NE(shown, first) << "a new scan is a new result";
    EXPECT_EQ(shown->Entry(), ids[0]);
    EXPECT_EQ(RootTotal(shown), 5710);
    // The earlier result stays readable for whoever still holds it.
    EXPECT_EQ(RootTotal(first), 5010);

    // A rescan cancelled or of an entry removed meanwhile shows nothing.
    service.Rescan(ids[1]);
    // The entry is removed while its rescan may still be running; that rescan must show nothing
    // when it finishes.
    EXPECT_TRUE(service.RemoveFolder(ids[1]));
    EXPECT_EQ(service.Find(ids[1]), nullptr);
    service.Rescan(ids[0]);
    service.Cancel(ids[0]);
    // Cancelling the rescan and then starting a plain scan means no poll from here on carries a
    // Show.
    service.Scan(ids[0]);
    for (const auto& poll : PollUntilIdle(service)) {
        EXPECT_EQ(poll.Show, nullptr);
    }
    // Rescanning the removed entry starts nothing, so Scanning stays false.
    service.Rescan(ids[1]);
    EXPECT_FALSE(service.Scanning());
}

// Saved scans name POSIX folders, and links are made with POSIX calls here.
#ifndef _WIN32

TEST(ScanServiceTest, ASavedScanCountsByTheMeasureAndLimitOfTheService) {
    ScratchFolder scratch;
    const auto file = scratch.Path() / "saved.json";
    // A saved scan with root /r and two files, each with two size fields. Lengths give 10 + 3000 =
    // 3010; size on disk gives 8192 + 4096 = 12288. With a limit of 5000 the 4096 file is dropped,
    // leaving 8192.
    std::ofstream(file) << "[1,2,{},[{\"name\":\"/r\"},"
                           "{\"name\":\"a\",\"asize\":10,\"dsize\":8192},"
                           "{\"name\":\"b\",\"asize\":3000,\"dsize\":4096}]]";
    struct TCase {
        const char* Name;
        TSizeMeasure Measure;
        std::int64_t Limit;
        std::int64_t Total;
    };
    for (const auto& c : {
             TCase{"lengths", TSizeMeasure::Length, 0, 3010},
             TCase{"size on disk", TSizeMeasure::Allocated, 0, 12288},
             TCase{"size on disk over a limit", TSizeMeasure::Allocated, 5000, 8192},
         }) {
        TScanSettingsInMemory settings(c.Measure);
        TScanService service({}, settings);
        service.SetFileSizeLimit(c.Limit);
        // Opening gives a result that belongs to no entry and cannot delete, and the entry list
        // stays empty.
        const auto opening = service.OpenSavedScan(file);
        ASSERT_NE(opening.Result, nullptr) << c.Name << ": " << opening.Failure;
        EXPECT_TRUE(opening.Result->IsSaved());
        EXPECT_EQ(opening.Result->Entry(), kNoScanEntry);
        EXPECT_EQ(opening.Result->Measure(), c.Measure) << c.Name;
        EXPECT_EQ(RootTotal(opening.Result), c.Total) << c.Name;
        EXPECT_FALSE(opening.Result->Source().Scan->CanDelete());
        EXPECT_TRUE(service.Entries().empty()) << "a saved scan takes no entry";
    }

    TScanSettingsInMemory settings;
    const TScanService service({}, settings);
    // Neither a missing file nor an empty one gives a result, and each gives a non-empty failure
    // text; this works on a const service.
    for (const auto& bad : {scratch.Path() / "missing.json", scratch.MakeFile("empty.json")}) {
        const auto opening = service.OpenSavedScan(bad);
        EXPECT_EQ(opening.Result, nullptr) << bad;
        EXPECT_FALSE(opening.Failure.empty()) << bad;
    }
}

TEST(ScanServiceTest, AFolderReachedThroughALinkIsRefusedWithTheLink) {
    ServiceFixture tree;
    const auto link = tree.Scratch.Path() / "link";
    fs::create_directory_symlink(tree.Big, link);
    TScanService service({}, tree.Settings);
    // Both the link and a folder below it are refused, each naming the link, while the real folder
    // it points to is added.
    const auto outcome = service.AddFolders({link, link / "x", tree.Big});
    ASSERT_EQ(outcome.Refused.size(), 2U);
    EXPECT_EQ(outcome.Refused[0].Folder, link);
    EXPECT_EQ(outcome.Refused[0].Link, link);
    EXPECT_EQ(outcome.Refused[1].Folder, link / "x");
    EXPECT_EQ(outcome.Refused[1].Link, link);
    ASSERT_EQ(outcome.Added.size(), 1U);
    EXPECT_EQ(service.Entries().size(), 1U);
    EXPECT_EQ(tree.Settings.AddedFolders(), (std::vector<fs::path>{tree.Big}));
}

#endif

TEST(ScanServiceTest, AddedFoldersAreListedOnceAndKeptInTheSettings) {
    ServiceFixture tree;
    // Folders stored beforehand become entries when the service is constructed.
    tree.Settings.SetAddedFolders({tree.Small});
    TScanService service({}, tree.Settings);
    ASSERT_EQ(service.Entries().size(), 1U);

    // A trailing slash on small still matches the stored entry, and big given twice is added once.
    const auto outcome = service.AddFolders({tree.Small / "", tree.Big, tree.Big});
    EXPECT_TRUE(outcome.Refused.empty());
    ASSERT_EQ(outcome.Added.size(), 1U) << "small is listed already, with or without a slash";
    EXPECT_EQ(service.Find(outcome.Added[0])->Path(), tree.Big);
    EXPECT_EQ(tree.Settings.AddedFolders(), (std::vector<fs::path>{tree.Small, tree.Big}));

    // A drive is never removed; a folder is, and the settings follow.
    TDriveInfo drive;
    drive.Path = tree.Scratch.Path();
    // The same settings now hold small and big, so the drive plus those two give three entries,
    // with the drive first.
    TScanService withDrive({drive}, tree.Settings);
    ASSERT_EQ(withDrive.Entries().size(), 3U);
    EXPECT_FALSE(withDrive.RemoveFolder(withDrive.Entries()[0]->Id()));
    EXPECT_TRUE(withDrive.RemoveFolder(withDrive.Entries()[1]->Id()));
    EXPECT_EQ(tree.Settings.AddedFolders(), (std::vector<fs::path>{tree.Big}));
}

} // namespace
} // namespace korvane::testing
