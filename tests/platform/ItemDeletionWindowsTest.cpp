/*
 * Checks on Windows, including under Wine, that deleting a collected item tries every listed file
 * and keeps what cannot go. It also checks that dotted paths and roots are refused, and that
 * objects which changed or were reached through links are left alone. Tests build trees in a
 * ScratchFolder, call DeleteCollectedItem with a TRecordingSink, and compare its counts with the
 * returned outcome. One test uses the sink's AfterFirstFile hook to replace folders partway
 * through. Another relies on a link fixture made by a script and skips when that fixture is
 * absent.
 */
#ifdef _WIN32

#include "platform/ItemDeletion.h"
#include "platform/PathErrors.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "tests/platform/DeletionSinkRecorder.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <functional>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ScratchFolder;
using korvane::testing::TRecordingSink;

TEST(ItemDeletionWindowsTest, EveryFileBelowIsTriedReadOnlyFilesFailAndOnlyEmptiedFoldersGo) {
    ScratchFolder scratch;
    scratch.MakeFile("outside/keep", 10);
    scratch.MakeFile("collected-sibling", 5);
    scratch.MakeFile("collected/a", 5);
    scratch.MakeFile("collected/x/y/z/deep", 5);
    const auto readOnly = scratch.MakeFile("collected/x/locked", 5);
    // A read-only file resists deletion, which gives one tried file that is not deleted.
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));

    TRecordingSink sink;
    // The outcome is still Done although one file failed; the failure shows only in the counts.
    EXPECT_EQ(DeleteCollectedItem(scratch.Path() / "collected", std::nullopt, sink),
              TItemOutcome::Done);

    EXPECT_EQ(sink.Tried, 3);
    EXPECT_EQ(sink.Deleted, 2);
    EXPECT_TRUE(fs::exists(readOnly));
    EXPECT_FALSE(fs::exists(scratch.Path() / "collected/a"));
    EXPECT_FALSE(fs::exists(scratch.Path() / "collected/x/y"));
    // x/y/z and x/y were emptied and go; x still holds locked, so it stays, and collected stays
    // with it.
    EXPECT_TRUE(fs::is_directory(scratch.Path() / "collected/x"));
    EXPECT_TRUE(fs::exists(scratch.Path() / "collected-sibling"));
    EXPECT_TRUE(fs::exists(scratch.Path() / "outside/keep"));
    // Clears the read-only attribute again, since, as this test shows, a read-only file is not
    // deleted.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(ItemDeletionWindowsTest, PathsBeyondTheOldLengthLimitAreDeleted) {
    ScratchFolder scratch;
    fs::path relative;
    // Twelve names of 30 letters each, 'a' to 'l', give a relative path of 371 characters before
    // "file", well past the 260-character MAX_PATH limit.
    for (int level = 0; level < 12; ++level) {
        relative /= std::string(30, static_cast<char>('a' + level));
    }
    const auto file = scratch.MakeFile(relative / "file", 5);
    ASSERT_GT(file.native().size(), 300u);

    TRecordingSink sink;
    EXPECT_EQ(
        DeleteCollectedItem(scratch.Path() / "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", std::nullopt, sink),
        TItemOutcome::Done);
    EXPECT_EQ(sink.Deleted, 1);
    TRecordingSink fileSink;
    // MakeFile recreates the chain, and the file is then deleted directly as a single item.
    const auto second = scratch.MakeFile(relative / "second", 5);
    EXPECT_EQ(DeleteCollectedItem(second, std::nullopt, fileSink), TItemOutcome::Done);
    EXPECT_EQ(fileSink.Deleted, 1);
    EXPECT_FALSE(fs::exists(second));
}

TEST(ItemDeletionWindowsTest, AFolderReplacedAfterTheListingIsLeftAlone) {
    ScratchFolder scratch;
    const auto collected = scratch.Path() / "collected";
    scratch.MakeFile("collected/1/f", 5);
    scratch.MakeFile("collected/2/f", 5);
    scratch.MakeFile("collected/3/f", 5);

    TRecordingSink sink;
    int replaced = 0;
    // Renaming a folder can fail on Windows while it is in use, so only successful renames are
    // counted, each followed by a new folder with a new f at the old path.
    sink.AfterFirstFile = [&] {
        for (const char* sub : {"1", "2", "3"}) {
            if (fs::exists(collected / sub / "f")) {
                std::error_code error;
                fs::rename(collected / sub, scratch.Path() / (std::string("moved-") + sub), error);
                if (!error) {
                    scratch.MakeFile(fs::path("collected") / sub / "f", 5);
                    ++replaced;
                }
            }
        }
    };
    DeleteCollectedItem(collected, std::nullopt, sink);

    ASSERT_GE(replaced, 1);
    EXPECT_EQ(sink.Tried, 3);
    // Files in replaced folders are tried but not deleted, because the object at the path is not
    // the one that was listed.
    EXPECT_EQ(sink.Deleted, 3 - replaced);
    for (const char* sub : {"1", "2", "3"}) {
        if (fs::exists(scratch.Path() / (std::string("moved-") + sub))) {
            EXPECT_TRUE(fs::exists(scratch.Path() / (std::string("moved-") + sub) / "f"));
            // Both the moved original and its replacement keep their f.
            EXPECT_TRUE(fs::exists(collected / sub / "f"));
        }
    }
}

TEST(ItemDeletionWindowsTest, MissingAndChangedItemsAreNotTried) {
    ScratchFolder scratch;
    const auto folder = scratch.MakeFolder("collected");
    const auto file = scratch.MakeFile("file", 5);
    const auto folderIdentity = ReadItemIdentity(folder);
    const auto fileIdentity = ReadItemIdentity(file);
    ASSERT_TRUE(folderIdentity && fileIdentity);
    // The folder's and the file's identities differ, and a trailing backslash names the same
    // folder.
    EXPECT_NE(folderIdentity, fileIdentity);
    EXPECT_EQ(ReadItemIdentity(scratch.Path() / "collected\\"), folderIdentity);

    fs::rename(folder, scratch.Path() / "old");
    scratch.MakeFile("collected/new", 5);
    fs::rename(file, scratch.Path() / "old-file");
    // A new file under the old name is a different object, so the stored identity no longer
    // matches.
    scratch.MakeFile("file", 5);

    TRecordingSink sink;
    EXPECT_EQ(DeleteCollectedItem(folder, folderIdentity, sink), TItemOutcome::Changed);
    EXPECT_EQ(DeleteCollectedItem(file, fileIdentity, sink), TItemOutcome::Changed);
    EXPECT_EQ(DeleteCollectedItem(scratch.Path() / "gone", std::nullopt, sink),
              TItemOutcome::Missing);
    EXPECT_EQ(DeleteCollectedItem(scratch.Path() / "gone/below", std::nullopt, sink),
              TItemOutcome::Missing);
    // A drive root gives Unreadable here, not Missing.
    EXPECT_EQ(DeleteCollectedItem(L"S:\\", std::nullopt, sink), TItemOutcome::Unreadable);
    EXPECT_EQ(sink.Tried, 0);
    EXPECT_TRUE(fs::exists(folder / "new"));
    EXPECT_TRUE(fs::exists(file));
}

TEST(ItemDeletionWindowsTest, DotComponentsAndRootsAreRefusedBeforeAnythingIsOpened) {
    ScratchFolder scratch;
    const auto file = scratch.MakeFile("keep", 5);
    const std::wstring base = scratch.Path().native();
    struct TCase {
        std::wstring Item;
        TPathError Reason;
    };
    // Both separators are checked, and "\\?\S:" is the extended-length form of the drive root.
    const TCase cases[] = {
        {base + L"\\sub\\..\\keep", TPathError::DotComponent},
        {base + L"\\.\\keep", TPathError::DotComponent},
        {base + L"/./keep", TPathError::DotComponent},
        {L"S:\\.", TPathError::DotComponent},
        {L"S:\\", TPathError::FileSystemRoot},
        {L"\\\\?\\S:", TPathError::FileSystemRoot},
    };
    for (const auto& c : cases) {
        TRecordingSink sink;
        const auto result = DeleteCollectedItem(c.Item, std::nullopt, sink);
        EXPECT_EQ(result, TItemOutcome::Unreadable);
        // Reason carries the TPathError code of the rule that refused the path.
        EXPECT_EQ(result.Reason, make_error_code(c.Reason));
        // Refusal happens before anything is opened, so no file is tried.
        EXPECT_EQ(sink.Tried, 0);
    }
    EXPECT_TRUE(fs::exists(file));
}

// scripts/windows-tests.sh makes, for this test alone, S:\links\deletion\{collected\{own.bin,
// filelink -> S:\links\target\outside.bin, sub\dirlink -> S:\links\target}, collectedlink
// -> S:\links\target}. Wine shows these Linux links as their targets when they are opened, even
// without following links; the deletion sees that the object it opened is not the one named and
// leaves it alone, so nothing outside the collected folder is lost.
TEST(ItemDeletionWindowsTest, LinksNeverLeadTheDeletionOutOfTheCollectedItem) {
    const fs::path root = L"S:\\links";
    // The test skips when the link fixture is absent, as it is outside the scripted run.
    if (!fs::exists(root / "deletion" / "collected")) {
        KORVANE_SKIP_MISSING() << "the link fixture of scripts/windows-tests.sh is absent";
    }
    TRecordingSink sink;
    EXPECT_EQ(DeleteCollectedItem(root / "deletion" / "collected", std::nullopt, sink),
              TItemOutcome::Done);
    EXPECT_FALSE(fs::exists(root / "deletion" / "collected" / "own.bin"));
    // sub stays because it still holds the refused link.
    EXPECT_TRUE(fs::exists(root / "deletion" / "collected" / "sub"));
    TRecordingSink linkSink;
    DeleteCollectedItem(root / "deletion" / "collectedlink", std::nullopt, linkSink);
    if (korvane::testing::RunningUnderWine()) {
        // Both links are tried and refused; own.bin, when still there, is deleted.
        EXPECT_EQ(sink.Tried - sink.Deleted, 2);
        EXPECT_EQ(linkSink.Tried, 0);
    }
    // The link targets keep their contents: outside.bin keeps its full size and the tree's
    // inside.bin remains.
    EXPECT_EQ(fs::file_size(root / "target" / "outside.bin"), 3000u);
    EXPECT_TRUE(fs::exists(root / "tree" / "real" / "inside.bin"));
}

} // namespace
} // namespace korvane::platform

#endif
