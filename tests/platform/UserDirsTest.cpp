/*
 * Checks, on POSIX systems, how the user-dirs file text is read and rewritten, how that file is
 * replaced on disk, how a folder's contents are moved, and how a whole relocation runs through the
 * known-folder records. FindUserDir and WithUserDir work on text alone with a fixed home, so their
 * cases need no disk. ReplaceFileText, MoveFolderContents and RedirectKnownFolder run inside a
 * ScratchFolder. The relocation test also points HOME and XDG_CONFIG_HOME into that folder, so the
 * listing reads the scratch file and not the user's own. Most tests loop over a table of cases and
 * tag each failure with its input.
 */
#ifndef _WIN32

#include "platform/posix/UserDirs.h"

#include "platform/KnownFolders.h"
#include "platform/posix/FolderMove.h"
#include "support/ScratchFolder.h"
#include "support/ScratchHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform::posix {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

using korvane::testing::ReadText;

// Binary mode writes the text byte for byte. If the file cannot be opened, the stream write just
// fails with no exception, so the tests rely on the reads that follow to catch it.
void WriteText(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary) << text;
}

TEST(UserDirsFile, LinesGiveTheirPaths) {
    const fs::path home = "/home/ada";
    struct Case {
        std::string_view Text;
        std::optional<fs::path> Pictures;
    };
    // A leading $HOME in a quoted value is replaced by home, a trailing slash is dropped and
    // surrounding blanks are ignored. Backslash escapes a quote or a dollar, and the last of
    // several lines for one folder wins. Commented, relative, unquoted or unterminated lines, and
    // lines for another folder, give no path. For example, "$HOME/Bilder" gives /home/ada/Bilder.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home / "Bilder"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", home},
        {"XDG_PICTURES_DIR=\"$HOME/\"", home},
        {"  XDG_PICTURES_DIR=\"/srv/photos\"  \n", fs::path("/srv/photos")},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"best\\\" \\$shots\"\n", home / "My \"best\" $shots"},
        {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", fs::path("/b")},
        {"# XDG_PICTURES_DIR=\"/commented\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"relative/path\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=/unquoted\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"/unterminated\n", std::nullopt},
        {"XDG_MUSIC_DIR=\"/music\"\n", std::nullopt},
        // Shown as the system reaches them.
        {"XDG_PICTURES_DIR=\"$HOME/../../x\"\n", fs::path("/x")},
        {"XDG_PICTURES_DIR=\"$HOME/./Bilder/\"\n", home / "Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/../srv/photos/.\"\n", fs::path("/srv/photos")},
    };
    for (const auto& c : cases) {
        // The folder is named without its XDG_ and _DIR parts, and the input text is streamed so a
        // failing case shows which line it was.
        EXPECT_EQ(FindUserDir(c.Text, "PICTURES", home), c.Pictures) << c.Text;
    }
}

TEST(UserDirsFile, RewriteChangesOnlyTheLineOfTheFolder) {
    const fs::path home = "/home/ada";
    const std::string file = "# written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                             "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
                             "\n"
                             "XDG_MUSIC_DIR=\"/mnt/music\"\n";
    struct Case {
        fs::path Target;
        std::string Line;
    };
    // A target under home is written as $HOME plus the rest, and home itself as bare "$HOME".
    // "/home/adam/Pictures" begins with the string "/home/ada" but is not inside it, so it stays
    // absolute. Quotes and dollars are escaped with backslashes.
    const Case cases[] = {
        {home / "Photos" / "2026", "XDG_PICTURES_DIR=\"$HOME/Photos/2026\""},
        {home, "XDG_PICTURES_DIR=\"$HOME\""},
        {"/home/adam/Pictures", "XDG_PICTURES_DIR=\"/home/adam/Pictures\""},
        {"/data/\"quoted\" $x", "XDG_PICTURES_DIR=\"/data/\\\"quoted\\\" \\$x\""},
    };
    for (const auto& c : cases) {
        const auto rewritten = WithUserDir(file, "PICTURES", c.Target, home);
        // The comment, the other folders, the blank line and the final newline all come back
        // unchanged; only the PICTURES line is replaced where it stood.
        EXPECT_EQ(rewritten, "# written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" +
                                 c.Line +
                                 "\n"
                                 "\n"
                                 "XDG_MUSIC_DIR=\"/mnt/music\"\n");
        // Reading the rewritten text gives back the target in normal form, so writing and reading
        // round-trip.
        EXPECT_EQ(FindUserDir(rewritten, "PICTURES", home), c.Target.lexically_normal());
    }
}

TEST(UserDirsFile, RewriteAddsAMissingLineAndDropsLaterDuplicates) {
    const fs::path home = "/home/ada";
    // A missing line is appended at the end, and a newline is added first when the text did not
    // end with one.
    EXPECT_EQ(WithUserDir("XDG_MUSIC_DIR=\"/m\"", "VIDEOS", home / "Films", home),
              "XDG_MUSIC_DIR=\"/m\"\nXDG_VIDEOS_DIR=\"$HOME/Films\"\n");
    EXPECT_EQ(WithUserDir("", "VIDEOS", "/v", home), "XDG_VIDEOS_DIR=\"/v\"\n");
    // The first matching line takes the new value and the later duplicate is removed, while the
    // comment between them stays.
    EXPECT_EQ(
        WithUserDir("XDG_VIDEOS_DIR=\"/a\"\n# note\nXDG_VIDEOS_DIR=\"/b\"\n", "VIDEOS", "/c", home),
        "XDG_VIDEOS_DIR=\"/c\"\n# note\n");
}

TEST(UserDirsFile, ReplacementKeepsPermissionsAndLeavesNoTemporaryFile) {
    ScratchFolder scratch;
    const auto file = scratch.Path() / "user-dirs.dirs";
    // A distinctive mode is set so the check after the replacement can tell whether the new file
    // kept it.
    WriteText(file, "old\n");
    ::chmod(file.c_str(), 0640);
    // The result is false on success, so the assertion stops the test before checking a file that
    // was never replaced.
    ASSERT_FALSE(ReplaceFileText(file, "new text\n"));
    EXPECT_EQ(ReadText(file), "new text\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Exactly one entry is left in the folder, so whatever temporary file the replacement used was
    // either renamed over the target or removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator()), 1);
}

// A small tree with a nested folder, a link and files whose content must arrive intact.
void MakeTree(const ScratchFolder& scratch, const fs::path& root) {
    fs::create_directories(scratch.Path() / root / "trip" / "day 1");
    WriteText(scratch.Path() / root / "a.jpg", "first picture");
    // A 200000-byte file in a folder whose name holds a space checks that large content and
    // awkward names survive the move.
    WriteText(scratch.Path() / root / "trip" / "day 1" / "b.jpg", std::string(200000, 'x'));
    // The link target is relative, so the link stays right only if it is moved as a link and not
    // followed.
    fs::create_symlink("a.jpg", scratch.Path() / root / "latest");
}

void ExpectTreeAt(const fs::path& root) {
    EXPECT_EQ(ReadText(root / "a.jpg"), "first picture");
    EXPECT_EQ(ReadText(root / "trip" / "day 1" / "b.jpg"), std::string(200000, 'x'));
    // This is an assertion because read_symlink throws when the path is not a link.
    ASSERT_TRUE(fs::is_symlink(root / "latest"));
    EXPECT_EQ(fs::read_symlink(root / "latest"), "a.jpg");
}

TEST(FolderContentMove, RenameAndCopyBothMoveEverythingAndRemoveTheSource) {
    // The case runs once letting the move rename and once forcing a copy, each in a fresh scratch
    // folder. The target's parent "New" does not exist beforehand, so the move has to create it.
    for (const bool copy : {false, true}) {
        ScratchFolder scratch;
        MakeTree(scratch, "Pictures");
        const auto source = scratch.Path() / "Pictures";
        const auto target = scratch.Path() / "New" / "Photos";
        TFolderMoveOptions options;
        options.AlwaysCopy = copy;
        const auto result = MoveFolderContents(source, target, options);
        ASSERT_TRUE(result.Success()) << copy << " " << result.Error.message();
        ExpectTreeAt(target);
        EXPECT_FALSE(fs::exists(source)) << copy;
    }
}

TEST(FolderContentMove, ClashingNamesStopTheMoveBeforeAnythingMoves) {
    ScratchFolder scratch;
    MakeTree(scratch, "Pictures");
    WriteText(scratch.MakeFolder("Target") / "a.jpg", "other picture");
    scratch.MakeFolder("Target/trip");

    const auto result = MoveFolderContents(scratch.Path() / "Pictures", scratch.Path() / "Target");
    EXPECT_FALSE(result.Success());
    // Clashes lists the top-level names present in both folders, in this order. The link "latest"
    // does not clash, yet it is absent from the target too, so nothing moves once any clash is
    // found.
    EXPECT_EQ(result.Clashes, (std::vector<std::string>{"a.jpg", "trip"}));
    ExpectTreeAt(scratch.Path() / "Pictures");
    EXPECT_EQ(ReadText(scratch.Path() / "Target" / "a.jpg"), "other picture");
    EXPECT_FALSE(fs::exists(scratch.Path() / "Target" / "latest"));
}

// A relocation reads the file before it moves anything: a file it cannot read would be rewritten
// from nothing and lose its other lines. The listing then shows the defaults, and neither waits.
TEST(UserDirsFile, WhatCannotBeReadIsNeitherWaitedOnNorRewritten) {
    ScratchFolder scratch;
    const auto home = scratch.MakeFolder("home");
    const auto config = scratch.MakeFolder("config");
    // The relocation will look for user-dirs.dirs under config and fall back to the default folder
    // under home.
    const korvane::testing::TEnvOverride homeOverride("HOME", home);
    const korvane::testing::TEnvOverride configOverride("XDG_CONFIG_HOME", config);
    WriteText(scratch.MakeFolder("home/Pictures") / "a.jpg", "picture");
    const auto file = config / "user-dirs.dirs";

    struct TCase {
        const char* Name;
        std::function<void()> Make;
    };
    // Each case makes the file unreadable as text. The pipe has no writer, so a blocking open
    // would hang; the folder is a directory; and the link leads to /dev/zero, which never ends.
    const TCase cases[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"folder", [&] { fs::create_directory(file); }},
        {"endless device", [&] { fs::create_symlink("/dev/zero", file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case creates its own obstacle, and remove_all at the end of the loop clears it for
        // the next one.
        c.Make();
        const auto records = ListKnownFolderRecords();
        ASSERT_FALSE(records.empty());
        TKnownFolderRecord pictures;
        for (const auto& record : records) {
            if (record.Id == "PICTURES") {
                pictures = record;
            }
        }
        // Since the file could not be read, Pictures resolves to its default under home.
        ASSERT_EQ(pictures.CurrentPath, home / "Pictures");
        // The redirection must fail and give error text, leave the picture where it was and create
        // no target folder.
        const auto result = RedirectKnownFolder(pictures, scratch.Path() / "new", true, nullptr);
        EXPECT_FALSE(result.Success);
        EXPECT_FALSE(result.ErrorText.empty());
        EXPECT_EQ(ReadText(home / "Pictures" / "a.jpg"), "picture");
        EXPECT_FALSE(fs::exists(scratch.Path() / "new"));
        fs::remove_all(file);
    }
}

TEST(FolderContentMove, AMissingSourceHasNothingToMove) {
    ScratchFolder scratch;
    const auto result = MoveFolderContents(scratch.Path() / "Gone", scratch.Path() / "New");
    // A source that does not exist counts as success, and no empty target is created.
    EXPECT_TRUE(result.Success());
    EXPECT_FALSE(fs::exists(scratch.Path() / "New"));
}

} // namespace
} // namespace korvane::platform::posix

#endif
