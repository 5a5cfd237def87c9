/*
 * Tests drive a TScanSession through its states over a scratch tree: it starts ready with no
 * scanner, Start moves it to scanning, and repeated Poll calls return true on the call that ends
 * the scan. A finished session holds a TScanner whose table and progress the tests check. Cancel
 * moves the session to stopped and drops the scanner, and a root that cannot be entered ends as
 * failed. A second Start replaces the scanner, and destroying the session stops a scan still
 * running.
 */
#include "scan/ScanSession.h"

#include "platform/PathForms.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

// Figures traced below: 40 folders of 1000 bytes give 40 folders and 41 files counting the top
// file, and 40000 bytes, or 40010 when the 10-byte file is above the limit.
constexpr int kFolders = 40;

// root/0 .. root/39 with one 1000-byte file each, and root/top of 10 bytes.
fs::path MakeTree(ScratchFolder& scratch) {
    const auto root = scratch.MakeFolder("root");
    for (int i = 0; i < kFolders; ++i) {
        scratch.MakeFile("root/" + std::to_string(i) + "/f", 1000);
    }
    scratch.MakeFile("root/top", 10);
    return root;
}

// Polls as the drives page's timer does, until the session leaves the scanning state.
void PollUntilEnded(TScanSession& session) {
    // On a session that is already done, Poll returns false, as the first test checks, so this
    // loop must only run while a scan is in progress.
    while (!session.Poll()) {
        std::this_thread::yield();
    }
}

TEST(ScanSessionTest, AFinishedScanIsDoneWithItsTableFiguresAndTime) {
    ScratchFolder scratch;
    const auto root = MakeTree(scratch);
    TScanSession session(root);
    EXPECT_EQ(session.State(), TScanState::ssReady);
    EXPECT_EQ(session.Status(), TScanItemStatus::isReadyForScan);
    EXPECT_EQ(session.Scanner(), nullptr);

    // With a limit of 100, the 10-byte top file counts toward Files but not toward Bytes or the
    // table.
    session.Start(100);
    EXPECT_EQ(session.State(), TScanState::ssScanning);
    EXPECT_EQ(session.Status(), TScanItemStatus::isScanInProgress);
    EXPECT_FALSE(session.Elapsed().has_value());
    EXPECT_FALSE(session.Method().has_value());
    PollUntilEnded(session);

    EXPECT_EQ(session.State(), TScanState::ssDone);
    EXPECT_EQ(session.Status(), TScanItemStatus::isScanDone);
    EXPECT_TRUE(session.Elapsed().has_value());
    // A scratch folder is on no NTFS volume this process reads.
    EXPECT_EQ(session.Method(), TScanMethod::Walk);
    ASSERT_NE(session.Scanner(), nullptr);
    EXPECT_TRUE(session.Scanner()->ScanDone());
    EXPECT_EQ(session.Scanner()->FileSizeLimit(), 100);
    // The 10-byte file lies under the limit: seen, not counted.
    EXPECT_EQ(session.Scanner()->FolderList().Find(platform::path_forms::NativeFolderKey(root)),
              kFolders * 1000);
    // Folders is 40, not 41, because the root is not counted, while Files is 41 because every file
    // seen counts whatever its size.
    EXPECT_EQ(session.Progress(), (TScanProgress{kFolders, kFolders + 1, kFolders * 1000}));
    EXPECT_FALSE(session.Poll());
}

TEST(ScanSessionTest, ProgressOnlyGrowsFromNothingToTheTreesFigures) {
    ScratchFolder scratch;
    const auto root = MakeTree(scratch);
    TScanSession session(root);
    std::vector<TScanProgress> seen{session.Progress()};
    session.Start(0);
    // The do-while records at least one figure taken after Start and before the first Poll.
    do {
        seen.push_back(session.Progress());
    } while (!session.Poll());
    seen.push_back(session.Progress());

    EXPECT_EQ(seen.front(), TScanProgress{});
    // With limit 0 the top file's 10 bytes count, giving 40010.
    EXPECT_EQ(seen.back(), (TScanProgress{kFolders, kFolders + 1, kFolders * 1000 + 10}));
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_LE(seen[i - 1].Folders, seen[i].Folders) << i;
        EXPECT_LE(seen[i - 1].Files, seen[i].Files) << i;
        EXPECT_LE(seen[i - 1].Bytes, seen[i].Bytes) << i;
    }
}

TEST(ScanSessionTest, ACancelledScanIsStoppedAndNeverReportedDone) {
    ScratchFolder scratch;
    const auto root = MakeTree(scratch);
    TScanSession session(root);
    session.Start(0);
    // The scanner is kept here because Cancel releases the session's own reference.
    const auto running = session.Scanner();
    session.Cancel();

    EXPECT_EQ(session.State(), TScanState::ssStopped);
    EXPECT_EQ(session.Status(), TScanItemStatus::isReadyForScan);
    EXPECT_EQ(session.Scanner(), nullptr);
    EXPECT_EQ(session.Progress(), TScanProgress{});
    EXPECT_TRUE(running->Stopped());
    // Even a walk that ended before the stop stays stopped.
    running->Wait();
    EXPECT_FALSE(session.Poll());
    EXPECT_EQ(session.State(), TScanState::ssStopped);
    EXPECT_FALSE(session.Elapsed().has_value());

    // A second Cancel on a stopped session changes nothing, and Start works again from the stopped
    // state.
    session.Cancel();
    EXPECT_EQ(session.State(), TScanState::ssStopped);
    session.Start(0);
    PollUntilEnded(session);
    EXPECT_EQ(session.State(), TScanState::ssDone);
}

TEST(ScanSessionTest, ARootThatCannotBeEnteredFails) {
    ScratchFolder scratch;
    scratch.MakeFile("file", 5);
    std::vector<fs::path> roots{scratch.Path() / "missing", scratch.Path() / "file"};
#ifndef _WIN32
    // Links are never followed, at the root neither.
    scratch.MakeFile("folder/f", 5);
    fs::create_symlink(scratch.Path() / "folder", scratch.Path() / "link");
    roots.push_back(scratch.Path() / "link");
#endif
    for (const auto& root : roots) {
        SCOPED_TRACE(root);
        TScanSession session(root);
        session.Start(0);
        PollUntilEnded(session);
        // As after a cancel, failure returns the status to ready for scan and keeps no scanner and
        // no elapsed time.
        EXPECT_EQ(session.State(), TScanState::ssFailed);
        EXPECT_EQ(session.Status(), TScanItemStatus::isReadyForScan);
        EXPECT_EQ(session.Scanner(), nullptr);
        EXPECT_FALSE(session.Elapsed().has_value());
    }
}

TEST(ScanSessionTest, ARescanMakesANewScannerAndTheOldOneKeepsItsTable) {
    ScratchFolder scratch;
    const auto root = MakeTree(scratch);
    const auto rootKey = platform::path_forms::NativeFolderKey(root);
    TScanSession session(root);
    session.Start(0);
    PollUntilEnded(session);
    const auto first = session.Scanner();

    // With limit 0 the new 5-byte file raises the root total from 40010 to 40015, in the new
    // scanner only.
    scratch.MakeFile("root/later", 5);
    session.Start(0);
    EXPECT_EQ(session.State(), TScanState::ssScanning);
    EXPECT_NE(session.Scanner(), first);
    PollUntilEnded(session);

    EXPECT_EQ(first->FolderList().Find(rootKey), kFolders * 1000 + 10);
    EXPECT_EQ(session.Scanner()->FolderList().Find(rootKey), kFolders * 1000 + 15);
}

TEST(ScanSessionTest, ASessionThatGoesStopsItsRunningScan) {
    ScratchFolder scratch;
    const auto root = MakeTree(scratch);
    std::shared_ptr<TScanner> running;
    {
        TScanSession session(root);
        session.Start(0);
        // The scanner is held past the session's scope so that its stop can be seen after the
        // session's destructor has run.
        running = session.Scanner();
    }
    EXPECT_TRUE(running->Stopped());
    // Waiting lets the worker end before the scratch folder it walks is removed at the end of the
    // test.
    running->Wait();
}

} // namespace
} // namespace korvane::testing
