#if !defined(_WIN32)

#include "platform/ItemTrash.h"

#include "platform/PathErrors.h"
#include "platform/posix/TrashInfo.h"
#include "support/IsolatedChild.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "support/ScratchHome.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ReadText;
using korvane::testing::RunIsolated;
using korvane::testing::ScratchFolder;
using korvane::testing::SnapshotTree;
using korvane::testing::TChildLimits;
using korvane::testing::TEnvOverride;

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The Path= line of an info file, and whether its date line has the form the format asks.
std::string InfoPathLine(const fs::path& info) {
    const auto text = ReadText(info);
    static const std::regex form("\\[Trash Info\\]\nPath=([^\n]*)\n"
                                 "DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    std::smatch match;
    return std::regex_match(text, match, form) ? match[1].str() : "malformed: " + text;
}

// A home trash of the test's own in its scratch folder.
class TScratchTrash {
public:
    explicit TScratchTrash(const ScratchFolder& scratch)
        : FData(scratch.Path() / "data"), FOverride("XDG_DATA_HOME", FData) {}
    fs::path Files() const { return FData / "Trash/files"; }
    fs::path Info() const { return FData / "Trash/info"; }

private:
    fs::path FData;
    TEnvOverride FOverride;
};

TEST(TrashInfoTest, PathsArePercentEncodedByteByByte) {
    struct TCase {
        std::string Path;
        std::string Encoded;
    };
    const std::vector<TCase> cases{
        {"/home/u/a-b_c.d~e", "/home/u/a-b_c.d~e"},
        {"/x/with space%", "/x/with%20space%25"},
        {"/x/line\nbreak", "/x/line%0Abreak"},
        {"/x/\xC3\xA4\xFF", "/x/%C3%A4%FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncodePath(c.Path), c.Encoded);
    }
    const auto when = std::chrono::local_days{std::chrono::year{2026} / 12 / 14} +
                      std::chrono::hours{9} + std::chrono::minutes{5} + std::chrono::seconds{7} +
                      std::chrono::milliseconds{900};
    EXPECT_EQ(TrashInfoText("a b", when),
              "[Trash Info]\nPath=a%20b\nDeletionDate=2026-12-14T09:05:07\n");
}

// Files, folders, links and awkward names go whole into the home trash under unique names, each
// with the info file that tells where it came from; a link's target stays.
TEST(ItemTrashTest, ItemsGoWholeIntoTheHomeTrashWithTheirInfo) {
    ScratchFolder scratch;
    const TScratchTrash trash(scratch);
    WriteText(scratch.Path() / "a/same", "first");
    WriteText(scratch.Path() / "b/same", "second");
    WriteText(scratch.Path() / "folder/x/y", "deep");
    WriteText(scratch.Path() / "target/keep", "keep");
    fs::create_directory_symlink(scratch.Path() / "target", scratch.Path() / "link");
    const std::string odd = "line\nbreak\xFF";
    WriteText(scratch.Path() / odd, "odd");
    const auto folderBefore = SnapshotTree(scratch.Path() / "folder");
    const std::string s = scratch.Path().native();

    struct TCase {
        std::string Item;
        std::string TrashName;
        std::string InfoPath; // after the scratch folder's
    };
    const std::vector<TCase> cases{
        {s + "/a/same", "same", "/a/same"},       {s + "/b/same", "same.2", "/b/same"},
        {s + "/folder", "folder", "/folder"},     {s + "/link/", "link", "/link"},
        {s + "/" + odd, odd, "/line%0Abreak%FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        const auto identity = ReadItemIdentity(c.Item);
        const auto result = TrashCollectedItem(c.Item, identity);
        EXPECT_EQ(result, TTrashOutcome::Trashed) << ErrorText(result.Reason);
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.Item)));
        EXPECT_EQ(ReadItemIdentity(trash.Files() / c.TrashName), identity);
        EXPECT_EQ(InfoPathLine(trash.Info() / (c.TrashName + ".trashinfo")),
                  PercentEncodePath(s) + c.InfoPath);
    }
    EXPECT_EQ(ReadText(trash.Files() / "same"), "first");
    EXPECT_EQ(ReadText(trash.Files() / "same.2"), "second");
    EXPECT_EQ(SnapshotTree(trash.Files() / "folder"), folderBefore);
    EXPECT_TRUE(fs::is_symlink(trash.Files() / "link"));
    EXPECT_EQ(ReadText(scratch.Path() / "target/keep"), "keep");
}

// What the rules refuse, or no longer is what was collected, stays where it is and leaves no
// info file behind.
TEST(ItemTrashTest, RefusedAndChangedItemsStayAndLeaveNoInfo) {
    ScratchFolder scratch;
    const TScratchTrash trash(scratch);
    WriteText(scratch.Path() / "target/keep", "keep");
    fs::create_directory_symlink(scratch.Path() / "target", scratch.Path() / "link");
    const auto swapped = scratch.MakeFile("swapped", 1);
    const auto shown = ReadItemIdentity(swapped);
    // Made before the old one goes, so that it cannot get the old one's number.
    WriteText(scratch.Path() / "new", "another file under the same name");
    fs::rename(scratch.Path() / "new", swapped);
    const auto before = SnapshotTree(scratch.Path());
    const std::string s = scratch.Path().native();

    struct TCase {
        std::string Item;
        std::optional<TItemIdentity> Expected;
        TTrashOutcome Outcome;
        std::string Reason;
    };
    const std::vector<TCase> cases{
        {s + "/swapped", shown, TTrashOutcome::Changed, "It has changed since it was listed"},
        {s + "/link/keep", std::nullopt, TTrashOutcome::Refused, "The path leads through a link"},
        {s + "/target/../target/keep", std::nullopt, TTrashOutcome::Refused,
         "The path has a \".\" or \"..\" component"},
        {"/", std::nullopt, TTrashOutcome::Refused, "It is the root of a file system"},
        {s + "/missing", std::nullopt, TTrashOutcome::Missing, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        const auto result = TrashCollectedItem(c.Item, c.Expected);
        EXPECT_EQ(result, c.Outcome);
        EXPECT_EQ(ErrorText(result.Reason), c.Reason);
    }
    EXPECT_EQ(SnapshotTree(scratch.Path()), before);
}

bool Mount(const fs::path& where) {
    return ::mount("korvane-test", where.c_str(), "tmpfs", 0, "size=1m") == 0;
}

std::string Outcome(const TTrashResult& result) {
    std::string text = std::to_string(static_cast<int>(result.Outcome));
    if (result.Reason) {
        text += " " + ErrorText(result.Reason);
    }
    if (!result.Where.empty()) {
        text += " at " + result.Where.filename().string();
    }
    return text;
}

// On another file system an item goes into that drive's own trash, found and made by the
// drive's rules, never into the home trash across file systems; a ".Trash" that is a link is
// not the drive's shared trash, and a ".Trash-$uid" that is a link is no trash at all.
TEST(ItemTrashTest, ItemsOnAnotherDriveGoToThatDrivesOwnTrash) {
    ScratchFolder scratch;
    const TScratchTrash trash(scratch);
    const auto drive = scratch.MakeFolder("drive");
    const auto elsewhere = scratch.MakeFolder("elsewhere");
    const auto own = ".Trash-" + std::to_string(::geteuid());
    const auto uid = std::to_string(::geteuid());
    TChildLimits limits;
    limits.OwnMounts = true;
    std::string whyNot;
    const auto seen = RunIsolated(
        limits,
        [&]() -> std::string {
            if (!Mount(drive)) {
                return "mount failed";
            }
            // Each line is the outcome, then what is found after it.
            std::string text;
            // No trash yet: ".Trash-$uid" is made, private.
            WriteText(drive / "sub/plain", "plain");
            text += Outcome(TrashCollectedItem(drive / "sub/plain", std::nullopt));
            text += " " + ReadText(drive / own / "files/plain") + " " +
                    InfoPathLine(drive / own / "info/plain.trashinfo") + " " +
                    std::to_string(static_cast<int>(fs::status(drive / own).permissions())) + "\n";
            // A ".Trash" link to a sticky folder elsewhere is passed over.
            fs::permissions(elsewhere, fs::perms::all | fs::perms::sticky_bit);
            fs::create_directory_symlink(elsewhere, drive / ".Trash");
            WriteText(drive / "linked", "linked");
            text += Outcome(TrashCollectedItem(drive / "linked", std::nullopt));
            text += " " + ReadText(drive / own / "files/linked") + " " +
                    std::to_string(fs::is_empty(elsewhere)) + "\n";
            // A real shared ".Trash" with the sticky bit is used, under the user's id.
            fs::remove(drive / ".Trash");
            fs::create_directory(drive / ".Trash");
            fs::permissions(drive / ".Trash", fs::perms::all | fs::perms::sticky_bit);
            WriteText(drive / "shared", "shared");
            text += Outcome(TrashCollectedItem(drive / "shared", std::nullopt));
            text += " " + ReadText(drive / ".Trash" / uid / "files/shared") + "\n";
            // A ".Trash-$uid" that is a link is never followed: the item stays.
            fs::remove_all(drive / ".Trash");
            fs::remove_all(drive / own);
            fs::create_directory_symlink(elsewhere, drive / own);
            WriteText(drive / "stays", "stays");
            text += Outcome(TrashCollectedItem(drive / "stays", std::nullopt));
            text += " " + ReadText(drive / "stays") + " " + std::to_string(fs::is_empty(elsewhere));
            return text;
        },
        whyNot);
    if (!seen) {
        KORVANE_SKIP_MISSING() << whyNot;
    }
    EXPECT_EQ(*seen, "0 plain sub/plain 448\n"
                     "0 linked 1\n"
                     "0 shared\n"
                     "4 The trash folder of this drive is a link or not the user's own stays 1");
    EXPECT_FALSE(fs::exists(trash.Files()));
}

// A mount below a folder would travel with it out of sight: the folder is refused and the mount
// named; a folder that is itself a mount is the root of a file system.
TEST(ItemTrashTest, FoldersHoldingOrBeingMountPointsAreRefused) {
    ScratchFolder scratch;
    const TScratchTrash trash(scratch);
    WriteText(scratch.Path() / "collected/own", "own");
    WriteText(scratch.Path() / "outside/keep", "keep");
    scratch.MakeFolder("collected/deep/bound");
    scratch.MakeFolder("mounted");
    TChildLimits limits;
    limits.OwnMounts = true;
    std::string whyNot;
    const auto seen = RunIsolated(
        limits,
        [&]() -> std::string {
            if (::mount((scratch.Path() / "outside").c_str(),
                        (scratch.Path() / "collected/deep/bound").c_str(), nullptr, MS_BIND,
                        nullptr) != 0 ||
                !Mount(scratch.Path() / "mounted")) {
                return "mount failed";
            }
            const auto before = SnapshotTree(scratch.Path(), {"data"});
            auto text = Outcome(TrashCollectedItem(scratch.Path() / "collected", std::nullopt));
            text += "\n" + Outcome(TrashCollectedItem(scratch.Path() / "mounted", std::nullopt));
            return text + "\n" +
                   (SnapshotTree(scratch.Path(), {"data"}) == before ? "intact" : "moved");
        },
        whyNot);
    if (!seen) {
        KORVANE_SKIP_MISSING() << whyNot;
    }
    EXPECT_EQ(*seen, "3 It holds a mount point at bound\n"
                     "3 It is the root of a file system\n"
                     "intact");
    EXPECT_FALSE(fs::exists(trash.Files() / "collected"));
}

} // namespace
} // namespace korvane::platform

#endif
