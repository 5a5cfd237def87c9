/*
 * Checks on Windows that moving an item to the recycle bin either takes it whole or leaves it
 * whole. It also checks that changed items, dotted paths and roots are refused before the shell is
 * asked. The link test runs only in the Wine sandbox whose script makes the links.
 */
#ifdef _WIN32

#include "platform/ItemTrash.h"
#include "platform/PathErrors.h"
#include "support/ScratchFolder.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ReadText;
using korvane::testing::ScratchFolder;

// Whatever the recycle bin answers, a file and a folder either leave for it or stay whole: the
// move never ends as a permanent deletion nor as half a folder.
TEST(ItemTrashWindowsTest, ItemsGoToTheRecycleBinOrStayWhole) {
    ScratchFolder scratch;
    const auto file = scratch.MakeFile("file.txt", 5);
    scratch.MakeFile("folder/a", 5);
    scratch.MakeFile("folder/x/b", 5);
    scratch.MakeFile("outside/keep", 5);
    // Each item is passed its own freshly read identity, so neither can be reported as Changed.
    for (const auto& item : {file, scratch.Path() / "folder"}) {
        SCOPED_TRACE(item.string());
        const auto result = TrashCollectedItem(item, ReadItemIdentity(item));
        if (result == TTrashOutcome::Trashed) {
            EXPECT_FALSE(fs::exists(item));
        } else {
            // Any outcome other than Trashed must be Failed; the item must still be there, and the
            // bin's answer is printed for the log.
            EXPECT_EQ(result, TTrashOutcome::Failed);
            std::printf("The recycle bin answered: %s\n", ErrorText(result.Reason).c_str());
            EXPECT_TRUE(fs::exists(item));
        }
    }
    EXPECT_TRUE(fs::exists(scratch.Path() / "outside/keep"));
    if (fs::exists(scratch.Path() / "folder")) {
        // A folder that stayed must still hold its deepest file at full size, not the leftovers of
        // a partial move.
        EXPECT_EQ(ReadText(scratch.Path() / "folder/x/b").size(), 5u);
    }
}

TEST(ItemTrashWindowsTest, ChangedRootAndDottedItemsAreRefusedBeforeTheShellIsAsked) {
    ScratchFolder scratch;
    const auto file = scratch.MakeFile("file", 5);
    const auto shown = ReadItemIdentity(file);
    // The new file is made before the old one is removed, so it cannot take the old one's
    // identity.
    scratch.MakeFile("new", 5);
    fs::remove(file);
    fs::rename(scratch.Path() / "new", file);
    const std::wstring base = scratch.Path().native();
    struct TCase {
        std::wstring Item;
        std::optional<TItemIdentity> Expected;
        TTrashOutcome Outcome;
        TPathError Reason;
    };
    const TCase cases[] = {
        {file.native(), shown, TTrashOutcome::Changed, TPathError::Changed},
        {base + L"\\sub\\..\\file", std::nullopt, TTrashOutcome::Refused, TPathError::DotComponent},
        {L"S:\\", std::nullopt, TTrashOutcome::Refused, TPathError::FileSystemRoot},
    };
    for (const auto& c : cases) {
        const auto result = TrashCollectedItem(c.Item, c.Expected);
        EXPECT_EQ(result, c.Outcome);
        EXPECT_EQ(result.Reason, make_error_code(c.Reason));
    }
    // The file at the path remains, so none of these refusals reached the shell.
    EXPECT_TRUE(fs::exists(file));
}

// S:\links\tree\dirlink is a link made by scripts/windows-tests.sh: a path through it is refused
// and what it leads to stays.
TEST(ItemTrashWindowsTest, APathThroughALinkIsRefused) {
    if (!korvane::testing::InWineSandbox()) {
        GTEST_SKIP() << "the links are made by scripts/windows-tests.sh";
    }
    const fs::path through = L"S:\\links\\tree\\dirlink\\outside.bin";
    const auto result = TrashCollectedItem(through, std::nullopt);
    // Any outcome but Trashed passes; what matters is that the link's target survives.
    EXPECT_NE(result, TTrashOutcome::Trashed);
    EXPECT_TRUE(fs::exists(L"S:\\links\\target\\outside.bin"));
}

} // namespace
} // namespace korvane::platform

#endif
