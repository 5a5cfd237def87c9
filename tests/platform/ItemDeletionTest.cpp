/*
 * Checks on POSIX systems that deleting a collected item removes exactly what was listed below it
 * and nothing more. Each test builds a tree in a ScratchFolder, often beside an "outside" folder
 * whose files must survive. It then calls DeleteCollectedItem and reads the counts and leftover
 * folders recorded in a TRecordingSink. Several tests set the sink's AfterFirstFile hook to
 * rename, swap or add entries partway through, which shows the deletion acts only on the objects
 * it listed. FilesBelow gives a sorted, slash-separated listing for comparing what remains.
 */
#if !defined(_WIN32)

#include "platform/ItemDeletion.h"

#include "support/ScratchFolder.h"
#include "tests/platform/DeletionSinkRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ScratchFolder;
using korvane::testing::TRecordingSink;

// Every file below the folder, links included, by path relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        // The iterator does not descend into linked folders, but is_directory follows links, so
        // the is_symlink test is what keeps a link to a folder in the list; collected/to-dir, for
        // example, would be listed.
        if (!it->is_directory() || it->is_symlink()) {
            files.push_back(fs::relative(it->path(), folder).generic_string());
        }
    }
    // Sorting makes the result compare equal whatever order the file system lists entries in.
    std::sort(files.begin(), files.end());
    return files;
}

// A folder outside the collected items whose files must all survive.
void MakeOutside(ScratchFolder& scratch) {
    scratch.MakeFile("outside/keep1", 10);
    scratch.MakeFile("outside/sub/keep2", 20);
}

// Exactly keep1 and sub/keep2 must remain, with '/' separators from generic_string; an extra or
// missing entry fails the check.
void ExpectOutsideIntact(const ScratchFolder& scratch) {
    EXPECT_EQ(FilesBelow(scratch.Path() / "outside"),
              (std::vector<std::string>{"keep1", "sub/keep2"}));
}

TEST(ItemDeletionTest, ACollectedFolderGoesWithEveryFileAndFolderInIt) {
    ScratchFolder scratch;
    MakeOutside(scratch);
    scratch.MakeFile("collected/a", 5);
    scratch.MakeFile("collected/x/b", 5);
    scratch.MakeFile("collected/x/y/z/c", 5);
    scratch.MakeFolder("collected/empty");
    // Its name starts with the collected folder's name, so a removal by name prefix rather than by
    // tree would take it too.
    scratch.MakeFile("collected-sibling", 5);

    TRecordingSink sink;
    EXPECT_EQ(DeleteCollectedItem(scratch.Path() / "collected", std::nullopt, sink),
              TItemOutcome::Done);

    // Three files were listed (a, x/b, x/y/z/c); folders, the empty one included, are not counted
    // as tried.
    EXPECT_EQ(sink.Tried, 3);
    EXPECT_EQ(sink.Deleted, 3);
    // No folder is recorded as left over: collected, x, x/y, x/y/z and empty all go.
    EXPECT_TRUE(sink.FoldersLeft.empty());
    EXPECT_FALSE(fs::exists(scratch.Path() / "collected"));
    EXPECT_TRUE(fs::exists(scratch.Path() / "collected-sibling"));
    ExpectOutsideIntact(scratch);
}

// A folder goes only when the deletion took all it held: one that keeps a file the deletion could
// not take, or one made since the listing, stays with every folder above it, up to the collected
// one and never beyond.
TEST(ItemDeletionTest, OnlyTheFoldersTheDeletionEmptiedGo) {
    ScratchFolder scratch;
    scratch.MakeFile("parent/collected/gone/deep/a", 5);
    scratch.MakeFile("parent/collected/kept/b", 5);
    scratch.MakeFile("parent/collected/kept/inner/c", 5);
    scratch.MakeFile("parent/collected/late/d", 5);
    const auto collected = scratch.Path() / "parent/collected";
    TRecordingSink sink;
    // Moves kept/b out, puts a folder of the same name holding a new file in its place, and adds
    // late/new beside late/d.
    sink.AfterFirstFile = [&] {
        // Taken out of the deletion's hands: the entry it listed is gone, so its folder stays.
        fs::rename(collected / "kept/b", scratch.Path() / "b");
        scratch.MakeFolder("parent/collected/kept/b");
        scratch.MakeFile("parent/collected/kept/b/new", 1);
        scratch.MakeFile("parent/collected/late/new", 1);
    };

    DeleteCollectedItem(collected, std::nullopt, sink);

    EXPECT_FALSE(fs::exists(collected / "gone"));
    EXPECT_FALSE(fs::exists(collected / "kept/inner"));
    EXPECT_TRUE(fs::exists(collected / "kept/b/new"));
    EXPECT_TRUE(fs::exists(collected / "late/new"));
    EXPECT_FALSE(fs::exists(collected / "late/d"));
    // The removal of emptied folders stops at collected and never reaches parent.
    EXPECT_TRUE(fs::is_directory(scratch.Path() / "parent"));
    // Only late is expected in FoldersLeft, with directory_not_empty; kept and collected stay
    // without being recorded.
    ASSERT_EQ(sink.FoldersLeft.size(), 1u);
    EXPECT_EQ(sink.FoldersLeft[0].first, collected / "late");
    EXPECT_EQ(sink.FoldersLeft[0].second, std::errc::directory_not_empty);
}

TEST(ItemDeletionTest, LinksInsideACollectedFolderAreRemovedAsLinksNeverEntered) {
    ScratchFolder scratch;
    MakeOutside(scratch);
    scratch.MakeFile("collected/own", 5);
    scratch.MakeFolder("collected/deeper");
    fs::create_directory_symlink(scratch.Path() / "outside", scratch.Path() / "collected/to-dir");
    // A relative target: from collected/deeper it resolves to outside/sub, so following it would
    // reach keep2.
    fs::create_directory_symlink("../../outside/sub", scratch.Path() / "collected/deeper/rel");
    fs::create_symlink(scratch.Path() / "outside/keep1", scratch.Path() / "collected/to-file");
    fs::create_symlink(scratch.Path() / "nowhere", scratch.Path() / "collected/dangling");

    TRecordingSink sink;
    DeleteCollectedItem(scratch.Path() / "collected", std::nullopt, sink);

    // Five are tried: own plus the four links, each removed as a link; none of the files they
    // point at is counted.
    EXPECT_EQ(sink.Tried, 5);
    EXPECT_EQ(sink.Deleted, 5);
    EXPECT_FALSE(fs::exists(scratch.Path() / "collected"));
    ExpectOutsideIntact(scratch);
}

TEST(ItemDeletionTest, ACollectedLinkIsRemovedAsALinkAndItsTargetStays) {
    struct TCase {
        const char* Target;
        const char* Suffix;
    };
    const TCase cases[] = {
        {"outside", ""}, {"outside", "/"}, {"outside/keep1", ""}, {"missing", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Target) + c.Suffix);
        ScratchFolder scratch;
        MakeOutside(scratch);
        fs::create_symlink(scratch.Path() / c.Target, scratch.Path() / "link");

        TRecordingSink sink;
        EXPECT_EQ(
            DeleteCollectedItem((scratch.Path() / "link").native() + c.Suffix, std::nullopt, sink),
            TItemOutcome::Done);

        EXPECT_EQ(sink.Tried, 1);
        EXPECT_EQ(sink.Deleted, 1);
        // symlink_status looks at the link itself; plain status on a dangling link would report it
        // absent even if it stayed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.Path() / "link")));
        ExpectOutsideIntact(scratch);
    }
}

TEST(ItemDeletionTest, AFolderSwappedForALinkAfterTheListingIsNotFollowed) {
    ScratchFolder scratch;
    MakeOutside(scratch);
    const auto collected = scratch.Path() / "collected";
    const std::vector<std::string> subs{"s1", "s2", "s3", "s4"};
    for (const auto& sub : subs) {
        scratch.MakeFile("collected/" + sub + "/f", 5);
    }

    TRecordingSink sink;
    int swapped = 0;
    // Each folder whose f is still there is moved aside and replaced by a link to outside; if the
    // hook runs once the first f is gone, three folders are swapped and Deleted is expected to be
    // 1.
    sink.AfterFirstFile = [&] {
        for (const auto& sub : subs) {
            if (fs::exists(collected / sub / "f")) {
                fs::rename(collected / sub, scratch.Path() / ("moved-" + sub));
                fs::create_directory_symlink(scratch.Path() / "outside", collected / sub);
                ++swapped;
            }
        }
    };
    DeleteCollectedItem(collected, std::nullopt, sink);

    ASSERT_GE(swapped, 1);
    // All four listed files are tried, but no file reached through a swapped link is deleted.
    EXPECT_EQ(sink.Tried, 4);
    EXPECT_EQ(sink.Deleted, 4 - swapped);
    ExpectOutsideIntact(scratch);
    for (const auto& sub : subs) {
        // The moved-away folders keep their f, so the deletion did not follow the renamed objects
        // either.
        if (fs::exists(scratch.Path() / ("moved-" + sub))) {
            EXPECT_TRUE(fs::exists(scratch.Path() / ("moved-" + sub) / "f"));
        }
    }
}

TEST(ItemDeletionTest, FilesCreatedAfterTheListingStay) {
    ScratchFolder scratch;
    scratch.MakeFile("collected/a", 5);
    scratch.MakeFile("collected/b", 5);
    TRecordingSink sink;
    // The file is made after a and b were listed, so late is expected to be neither tried nor
    // deleted.
    sink.AfterFirstFile = [&] { scratch.MakeFile("collected/late", 5); };

    DeleteCollectedItem(scratch.Path() / "collected", std::nullopt, sink);

    EXPECT_EQ(sink.Tried, 2);
    EXPECT_EQ(FilesBelow(scratch.Path() / "collected"), std::vector<std::string>{"late"});
    ASSERT_EQ(sink.FoldersLeft.size(), 1u);
    // collected still holds late, so it is the one folder recorded as left.
    EXPECT_EQ(sink.FoldersLeft[0].first, scratch.Path() / "collected");
}

TEST(ItemDeletionTest, APathThatNamesAnotherObjectSinceItWasShownIsLeftAlone) {
    ScratchFolder scratch;
    const auto folder = scratch.MakeFolder("collected");
    const auto file = scratch.MakeFile("file", 5);
    // The identities are read before the swaps; passing them makes DeleteCollectedItem compare
    // them with the object now at the path.
    const auto folderIdentity = ReadItemIdentity(folder);
    const auto fileIdentity = ReadItemIdentity(file);
    ASSERT_TRUE(folderIdentity && fileIdentity);

    fs::rename(folder, scratch.Path() / "old");
    scratch.MakeFile("collected/new", 5);
    fs::rename(file, scratch.Path() / "old-file");
    // The file's path now names a link to the old folder, a different object from the file whose
    // identity was read.
    fs::create_symlink(scratch.Path() / "old", file);

    TRecordingSink sink;
    EXPECT_EQ(DeleteCollectedItem(folder, folderIdentity, sink), TItemOutcome::Changed);
    EXPECT_EQ(DeleteCollectedItem(file, fileIdentity, sink), TItemOutcome::Changed);
    // Changed is decided before anything is tried, so collected/new survives and the link stays.
    EXPECT_EQ(sink.Tried, 0);
    EXPECT_TRUE(fs::exists(folder / "new"));
    EXPECT_TRUE(fs::is_symlink(file));
}

TEST(ItemDeletionTest, AMissingPathIsSkippedWithoutTryingAnything) {
    ScratchFolder scratch;
    TRecordingSink sink;
    EXPECT_EQ(DeleteCollectedItem(scratch.Path() / "gone", std::nullopt, sink),
              TItemOutcome::Missing);
    // A path below a missing folder is also Missing rather than an error.
    EXPECT_EQ(DeleteCollectedItem(scratch.Path() / "gone/below", std::nullopt, sink),
              TItemOutcome::Missing);
    EXPECT_EQ(sink.Tried, 0);
}

} // namespace
} // namespace korvane::platform

#endif
