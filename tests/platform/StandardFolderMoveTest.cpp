/*
 * Exercises moving a standard folder on POSIX systems, either through RedirectKnownFolder or the
 * lower-level posix::MoveFolderContents. Most tests build a scratch home and then run the move
 * inside InChild, which passes the body to RunIsolated. When isolation cannot be had, InChild
 * returns a "skip: " text, and SKIP_IF_ISOLATION_MISSING turns that text into a skipped test.
 * Relocate flattens a move's result into one string so a test can compare it whole. SnapshotTree,
 * taken before and after, shows whether anything else changed. Helpers that set the environment or
 * mount file systems are called from inside the child body.
 */
#if !defined(_WIN32)

// Moves of a standard folder set up to lose the user's files the ways a user meets: the home
// under another name, mounts inside the folder, entries swapped for links while the move runs, a
// target that fills up, a move that is killed. Each runs in a child process with a scratch home
// (and, where it mounts, its own mounts over scratch file systems); afterwards everything outside
// the moved folder must still be there, byte for byte.

#include "platform/KnownFolders.h"
#include "platform/posix/FolderMove.h"
#include "support/IsolatedChild.h"
#include "support/ScratchFolder.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/fs.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using korvane::testing::RunIsolated;
using korvane::testing::ScratchFolder;
using korvane::testing::SnapshotTree;
using korvane::testing::TChildLimits;

// Creates any missing parent folders first, so a test can write a file deep in a tree that does
// not exist yet; an existing file is overwritten.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

using korvane::testing::ReadText;

// The body's text, or "skip: why" where the child's conditions cannot be had here.
std::string InChild(const std::function<std::string()>& body, bool ownMounts = false) {
    // Only OwnMounts is changed here; every other limit keeps the default of TChildLimits.
    TChildLimits limits;
    limits.OwnMounts = ownMounts;
    std::string whyNot;
    // When no text comes back, whyNot holds the reason, and the result becomes "skip: " followed
    // by that reason.
    const auto seen = RunIsolated(limits, body, whyNot);
    // Bodies use the same prefix themselves ("skip: cannot mount"). Any body text that starts with
    // "skip: " is therefore treated as a skip, not as a failure.
    return seen ? *seen : "skip: " + whyNot;
}

// Expands to an if statement with no else. GTEST_SKIP returns from the whole test, so any cases of
// a loop that have not run yet are skipped too.
#define SKIP_IF_ISOLATION_MISSING(text)                                                            \
    if ((text).starts_with("skip: ")) {                                                            \
        GTEST_SKIP() << (text);                                                                    \
    }

// The size option caps the new file system. Tests use this to make a target fill up, or to make a
// 6 MiB file too big for a 4 MiB stick.
bool MountTmpfs(const fs::path& at, const std::string& options) {
    fs::create_directories(at);
    return ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// A new ext4 file system of `megabytes` in an image file, mounted at `at` through a loop device
// that lets go of the image once the mount goes with the child's namespace.
bool MountLoopExt4(const fs::path& image, const fs::path& at, int megabytes) {
    {
        // The image is created and sized first, then formatted. An fd that failed to open is never
        // passed to ftruncate.
        const int fd = ::open(image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        // The size is widened to off_t before the shift. For example, 64 becomes 64 << 20 =
        // 67108864 bytes, a sparse file until mkfs writes to it.
        const bool sized = fd >= 0 && ::ftruncate(fd, off_t(megabytes) << 20) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        // The sbin folders are put first on PATH so the formatter can be found even where the
        // test's PATH lacks them. All of its output is discarded.
        const auto format =
            "PATH=/usr/sbin:/sbin:$PATH mkfs.ext4 -q -F '" + image.string() + "' >/dev/null 2>&1";
        if (!sized || std::system(format.c_str()) != 0) {
            return false;
        }
    }
    // Both descriptors are checked in the loop's condition. If either failed to open, no attempt
    // is made and the function returns false.
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int file = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    bool mounted = false;
    // Another process may take the free device first; then the next one is asked for.
    for (int attempt = 0; attempt < 8 && control >= 0 && file >= 0 && !mounted; ++attempt) {
        // Asks the kernel for the number of a free loop device. A negative result gives a negative
        // device number, and that attempt is skipped.
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        const auto device = "/dev/loop" + std::to_string(number);
        const int loop = number < 0 ? -1 : ::open(device.c_str(), O_RDWR | O_CLOEXEC);
        // Attaching fails when another process has taken the device in the meantime. The loop then
        // asks for another free device, up to eight times.
        if (loop < 0 || ::ioctl(loop, LOOP_SET_FD, file) != 0) {
            if (loop >= 0) {
                ::close(loop);
            }
            continue;
        }
        loop_info64 info{};
        // With autoclear, the device detaches once its last user lets go. That is how the image is
        // released when the mount disappears with the child.
        info.lo_flags = LO_FLAGS_AUTOCLEAR;
        fs::create_directories(at);
        mounted = ::ioctl(loop, LOOP_SET_STATUS64, &info) == 0 &&
                  ::mount(device.c_str(), at.c_str(), "ext4", 0, nullptr) == 0;
        // If the status or the mount failed, the image is detached again so the device is left
        // free.
        if (!mounted) {
            ::ioctl(loop, LOOP_CLR_FD, 0);
        }
        ::close(loop);
        // Once a device is attached, the loop ends whether or not the mount worked. Only failures
        // to attach are retried.
        break;
    }
    for (const int fd : {control, file}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // The loop device is not closed by unmounting here. The mount itself holds it until the
    // child's mount namespace goes away.
    return mounted;
}

// Points HOME and the XDG folders into the scratch folder; for the child only.
void EnterHome(const fs::path& home, const fs::path& scratch) {
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (scratch / "state").c_str(), 1);
}

// "moved" or "refused: reason", then the details, clashes and failed name a line each.
std::string Relocate(std::string_view key, const fs::path& target, bool withContents = true) {
    // Looks up the record whose Id equals key, then redirects that folder. If no record matches,
    // the loop ends and a "no folder" text is returned.
    for (const auto& record : ListKnownFolderRecords()) {
        if (record.Id != key) {
            continue;
        }
        const auto result = RedirectKnownFolder(record, target, withContents, nullptr);
        // The first line is always "moved" or "refused: " followed by the error. Details, clashes
        // and the failed name follow in that order, one per line, so tests can search for "\nname:
        // reason".
        std::string text = result.Success ? "moved" : "refused: " + result.ErrorText;
        for (const auto& line : result.Details) {
            text += "\n" + line;
        }
        for (const auto& name : result.Clashes) {
            text += "\nclash: " + name;
        }
        if (!result.FailedName.empty()) {
            text += "\nfailed: " + result.FailedName;
        }
        return text;
    }
    return "no folder " + std::string(key);
}

// Returns an empty path both when no record has the key and when the record has no current path.
fs::path CurrentPath(std::string_view key) {
    for (const auto& record : ListKnownFolderRecords()) {
        if (record.Id == key && record.CurrentPath) {
            return *record.CurrentPath;
        }
    }
    return {};
}

// A home that a link names: /home is a link to var/home on many systems.
struct TLinkedHome {
    // Must stay declared before Real and Home. Members are initialized in declaration order, and
    // both paths are built from Scratch.Path().
    ScratchFolder Scratch;
    fs::path Real = Scratch.Path() / "var" / "home";
    fs::path Home = Scratch.Path() / "home";

    TLinkedHome() {
        WriteText(Real / ".bashrc", "alias ll='ls -l'\n");
        WriteText(Real / ".ssh" / "id_ed25519", "secret");
        WriteText(Real / "Documents" / "letter.txt", "Dear Ada");
        WriteText(Real / "Documents" / "Trip" / "plan.txt", "plan");
        WriteText(Real / "Pictures" / "a.jpg", "picture");
        WriteText(Real / "Desktop" / "note.txt", "note");
        // The link target is relative, so it resolves against the scratch folder. Home therefore
        // reaches the same files as Real, but under a different path.
        fs::create_directory_symlink("var/home", Home);
    }
    // Writes into config, which EnterHome makes XDG_CONFIG_HOME, so this is the user-dirs.dirs
    // file the child reads.
    void WriteUserDirs(const std::string& text) const {
        WriteText(Scratch.Path() / "config" / "user-dirs.dirs", text);
    }
};

// Each refusal comes before anything is created or moved: the whole scratch folder, home,
// user-dirs.dirs and the place asked for included, is as it was.
TEST(StandardFolderMoveTest, RefusedMovesOfTheHomeOrIntoStandardFoldersTouchNothing) {
    // One refusal scenario. UserDirs may be empty, which leaves no user-dirs.dirs file at all.
    struct TCase {
        const char* What;
        std::string UserDirs; // "@" stands for the scratch folder
        std::string_view Key;
        std::string Target;
    };
    // Each case names the same files by a different path: through the link, through the real path,
    // with a trailing slash, or as a folder that does not exist yet. A move is refused whether or
    // not the target exists.
    const TCase cases[] = {
        {"the desktop is the home under its other name", "XDG_DESKTOP_DIR=\"@/var/home\"\n",
         "DESKTOP", "@/Desktop-new"},
        {"the desktop is the home through the link, with a trailing delimiter",
         "XDG_DESKTOP_DIR=\"@/home/\"\n", "DESKTOP", "@/Desktop-new"},
        {"the desktop is the home through the link, into the home's Desktop",
         "XDG_DESKTOP_DIR=\"@/home\"\n", "DESKTOP", "@/home/Desktop"},
        {"a folder holding the home", "XDG_DESKTOP_DIR=\"@/var\"\n", "DESKTOP", "@/elsewhere"},
        {"pictures onto documents", "", "PICTURES", "@/home/Documents"},
        {"pictures into a folder of documents, by its real path", "", "PICTURES",
         "@/var/home/Documents/Trip"},
        {"pictures into a new folder of documents", "", "PICTURES", "@/home/Documents/Pictures"},
        {"pictures into a new folder inside itself", "", "PICTURES", "@/var/home/Pictures/2026"},
        {"documents holding pictures", "XDG_PICTURES_DIR=\"$HOME/Documents/Trip\"\n", "DOCUMENTS",
         "@/elsewhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh TLinkedHome for each case, so one case's leftovers cannot hide another's
        // changes.
        TLinkedHome home;
        const auto scratch = home.Scratch.Path().string();
        // Replaces each '@' with the scratch path. For example, "@/home" becomes "<scratch>/home";
        // "$HOME" is left for the code under test to expand.
        const auto expand = [&scratch](std::string text) {
            for (auto at = text.find('@'); at != std::string::npos; at = text.find('@')) {
                text.replace(at, 1, scratch);
            }
            return text;
        };
        home.WriteUserDirs(expand(c.UserDirs));
        // The snapshot is taken in the parent, before the child starts, and compared after it
        // ends. Any change made by the child shows up.
        const auto before = SnapshotTree(home.Scratch.Path());
        const auto seen = InChild([&] {
            EnterHome(home.Home, home.Scratch.Path());
            return Relocate(c.Key, expand(c.Target));
        });
        SKIP_IF_ISOLATION_MISSING(seen);
        EXPECT_TRUE(seen.starts_with("refused: ")) << seen;
        EXPECT_EQ(SnapshotTree(home.Scratch.Path()), before);
    }
}

// A bind mount of a folder outside and a memory card mounted inside Pictures: the move refuses
// the folder and names both, on one file system and across two.
TEST(StandardFolderMoveTest, AFolderHoldingMountPointsIsRefusedAndTheMountsNamed) {
    for (const bool acrossFileSystems : {false, true}) {
        SCOPED_TRACE(acrossFileSystems ? "to another file system" : "on one file system");
        ScratchFolder scratch;
        const auto home = scratch.Path() / "home";
        WriteText(home / "Pictures" / "a.jpg", "picture");
        fs::create_directories(home / "Pictures" / "card");
        fs::create_directories(home / "Pictures" / "shared");
        WriteText(scratch.Path() / "outside" / "keep.txt", "outside");
        const auto target =
            acrossFileSystems ? scratch.Path() / "stick" / "Pictures" : scratch.Path() / "Pictures";
        const auto seen = InChild(
            [&]() -> std::string {
                // Three mounts: a tmpfs as the card, a bind of "outside" as "shared", and, in the
                // second round, a tmpfs "stick" as the target's file system. If any of them fails,
                // the round is skipped.
                if (!MountTmpfs(home / "Pictures" / "card", "size=4m") ||
                    ::mount((scratch.Path() / "outside").c_str(),
                            (home / "Pictures" / "shared").c_str(), nullptr, MS_BIND,
                            nullptr) != 0 ||
                    (acrossFileSystems && !MountTmpfs(scratch.Path() / "stick", "size=4m"))) {
                    return "skip: cannot mount";
                }
                // Written after mounting, so the file lands on the card's tmpfs and not in the
                // folder underneath it.
                WriteText(home / "Pictures" / "card" / "DCIM" / "1.jpg", "on the card");
                EnterHome(home, scratch.Path());
                // Snapshotted inside the child, where the mounts are visible. The card's file and
                // the bound "outside" content are part of what must stay unchanged.
                const auto before = SnapshotTree(scratch.Path());
                auto text = Relocate("PICTURES", target);
                if (SnapshotTree(scratch.Path()) != before) {
                    text += "\nthe tree changed";
                }
                return text;
            },
            true);
        SKIP_IF_ISOLATION_MISSING(seen);
        EXPECT_TRUE(seen.starts_with("refused: ")) << seen;
        // The mounts are named relative to Pictures, each on a line of its own.
        EXPECT_NE(seen.find("\ncard: a mount point"), std::string::npos) << seen;
        EXPECT_NE(seen.find("\nshared: a mount point"), std::string::npos) << seen;
        EXPECT_EQ(seen.find("the tree changed"), std::string::npos) << seen;
        EXPECT_EQ(ReadText(scratch.Path() / "outside" / "keep.txt"), "outside");
        EXPECT_FALSE(fs::exists(target));
    }
}

// A memory card mounted as Pictures itself: moving its files would empty the card, so the folder
// is refused as the mount point it is.
TEST(StandardFolderMoveTest, AFolderThatIsAMountPointIsRefused) {
    ScratchFolder scratch;
    const auto home = scratch.Path() / "home";
    fs::create_directories(home / "Pictures");
    const auto seen = InChild(
        [&]() -> std::string {
            // The tmpfs is mounted over Pictures itself, so the folder being moved is the mount
            // point.
            if (!MountTmpfs(home / "Pictures", "size=4m")) {
                return "skip: cannot mount";
            }
            WriteText(home / "Pictures" / "DCIM" / "1.jpg", "on the card");
            EnterHome(home, scratch.Path());
            auto text = Relocate("PICTURES", scratch.Path() / "Photos");
            if (ReadText(home / "Pictures" / "DCIM" / "1.jpg") != "on the card") {
                text += "\nthe card changed";
            }
            return text;
        },
        true);
    SKIP_IF_ISOLATION_MISSING(seen);
    // The whole text is compared, so the first line, the full path and the advice must match
    // exactly, and no further detail line may follow.
    EXPECT_EQ(seen, "refused: Nothing was moved:\n" + (home / "Pictures").string() +
                        ": a mount point (another file system or folder is mounted here); "
                        "unmount it or move it elsewhere first");
    EXPECT_FALSE(fs::exists(scratch.Path() / "Photos"));
}

// A target reached through a bind mount lies on the same device as the source, yet no rename
// reaches it: the move copies instead, and checks the room it needs first.
TEST(StandardFolderMoveTest, ATargetBehindABindMountOfTheSameFileSystemIsCopiedTo) {
    ScratchFolder scratch;
    const auto home = scratch.Path() / "home";
    WriteText(home / "Pictures" / "a.jpg", "picture");
    WriteText(home / "Pictures" / "trip" / "b.jpg", "trip");
    fs::create_directories(scratch.Path() / "shelf");
    fs::create_directories(scratch.Path() / "bound");
    const auto seen = InChild(
        [&]() -> std::string {
            // Binds shelf at bound inside the child. Both names then lie on the scratch file
            // system, yet bound is a separate mount.
            if (::mount((scratch.Path() / "shelf").c_str(), (scratch.Path() / "bound").c_str(),
                        nullptr, MS_BIND, nullptr) != 0) {
                return "skip: cannot bind";
            }
            EnterHome(home, scratch.Path());
            return Relocate("PICTURES", scratch.Path() / "bound" / "Pictures");
        },
        true);
    SKIP_IF_ISOLATION_MISSING(seen);
    EXPECT_TRUE(seen.starts_with("moved")) << seen;
    // Checked through shelf after the child has gone and its bind mount with it. The files must be
    // in the real folder, not only visible through the mount.
    EXPECT_EQ(ReadText(scratch.Path() / "shelf" / "Pictures" / "a.jpg"), "picture");
    EXPECT_EQ(ReadText(scratch.Path() / "shelf" / "Pictures" / "trip" / "b.jpg"), "trip");
    EXPECT_FALSE(fs::exists(home / "Pictures"));
}

// The move reads each entry as its turn comes; this one is swapped for a link to a folder or file
// outside just then. Nothing outside may be copied away or deleted, and what had moved goes back.
TEST(StandardFolderMoveTest, EntriesSwappedForLinksDuringTheMoveAreNotFollowed) {
    // Swapped is the relative name at which the swap happens. Outside is what the new link points
    // to: a folder in the first case, a file in the second.
    struct TCase {
        const char* Swapped;
        const char* Outside;
    };
    const TCase cases[] = {
        {"trip/day 1", "outside"},
        {"trip/day 1/b.jpg", "outside/keep.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Swapped);
        ScratchFolder scratch;
        const auto source = scratch.Path() / "Pictures";
        WriteText(source / "a.jpg", "first");
        WriteText(source / "trip" / "day 1" / "b.jpg", "second");
        WriteText(source / "zebra.jpg", "last");
        WriteText(scratch.Path() / "outside" / "keep.txt", "outside");
        WriteText(scratch.Path() / "outside" / "more" / "deep.txt", "outside too");
        const auto outsideBefore = SnapshotTree(scratch.Path() / "outside");

        posix::TFolderMoveOptions options;
        // Copying is forced even though source and target lie on the same scratch file system.
        options.AlwaysCopy = true;
        // Called with each entry's relative name as the move reaches it. The matching entry is
        // renamed aside and a symlink takes its name just before the entry is handled.
        options.Progress = [&](const std::string& relative) {
            if (relative == c.Swapped) {
                fs::rename(source / relative, scratch.Path() / "moved-aside");
                fs::create_symlink(scratch.Path() / c.Outside, source / relative);
            }
        };
        // Called directly, not in a child. It needs no mounts or home, only the scratch folder.
        const auto report =
            posix::MoveFolderContents(source, scratch.Path() / "New" / "Pictures", options);
        EXPECT_FALSE(report.Success());
        // The move must fail at the swapped name itself, rather than follow the link.
        EXPECT_EQ(report.FailedName, c.Swapped);
        EXPECT_TRUE(report.PutBack);
        EXPECT_EQ(SnapshotTree(scratch.Path() / "outside"), outsideBefore);
        EXPECT_EQ(ReadText(source / "a.jpg"), "first");
        EXPECT_EQ(ReadText(source / "zebra.jpg"), "last");
        // The link stays in the source. The put-back restores what had moved, not what the test
        // swapped in.
        EXPECT_TRUE(fs::is_symlink(source / c.Swapped));
        EXPECT_FALSE(fs::exists(scratch.Path() / "New"));
    }
}

// Sets the immutable flag, which even root cannot write through; false where the file system
// has none.
bool SetImmutable(const fs::path& folder, bool on) {
    // Works on a folder only, because of O_DIRECTORY. If the open fails, neither ioctl runs and
    // the result is false.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes and every other flag
    // is kept.
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // The short-circuit means the flags are set only after a successful read.
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return done;
}

// What would stop a move part way is found before the first entry moves: then nothing moves,
// nothing is created, and the refusal names each entry.
TEST(StandardFolderMoveTest, WhatWouldStopTheMovePartWayIsFoundBeforeAnythingMoves) {
    // Make alters the Pictures tree and returns false when that cannot be done here. Named is the
    // text the refusal must contain.
    struct TCase {
        const char* What;
        std::function<bool(const fs::path& pictures)> Make;
        const char* Named;
    };
    // Each case puts its obstacle in "m" or at the end of the tree, after entries that would
    // otherwise be moved first, such as a.jpg.
    const TCase cases[] = {
        {"a pipe",
         [](const fs::path& p) { return ::mkfifo((p / "m" / "pipe").c_str(), 0600) == 0; },
         "\nm/pipe: it is a pipe"},
        {"a folder that cannot be changed",
         [](const fs::path& p) { return SetImmutable(p / "m", true); },
         "\nm: the folder cannot be read or changed"},
        {"more than the target holds",
         [](const fs::path& p) {
             // 6 << 20 is 6 MiB, more than the 4 MiB stick the child mounts as the target.
             WriteText(p / "z-large.raw", std::string(6 << 20, 'x'));
             return true;
         },
         "the new location has"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchFolder scratch;
        const auto home = scratch.Path() / "home";
        const auto pictures = home / "Pictures";
        WriteText(pictures / "a.jpg", "first");
        WriteText(pictures / "m" / "b.jpg", "second");
        WriteText(pictures / "z.jpg", "last");
        // Clears the flag first: an immutable "m" would stop the scratch folder from being
        // removed.
        if (!c.Make(pictures)) {
            SetImmutable(pictures / "m", false);
            GTEST_SKIP() << "cannot make " << c.What << " here";
        }
        const auto seen = InChild(
            [&]() -> std::string {
                // The stick gives each case a separate target file system, so the move would have
                // to copy.
                if (!MountTmpfs(scratch.Path() / "stick", "size=4m")) {
                    return "skip: cannot mount";
                }
                EnterHome(home, scratch.Path());
                const auto before = SnapshotTree(scratch.Path());
                auto text = Relocate("PICTURES", scratch.Path() / "stick" / "Pictures");
                if (SnapshotTree(scratch.Path()) != before) {
                    text += "\nthe tree changed";
                }
                return text;
            },
            true);
        // Runs for every case and before the skip check. The immutable flag must be cleared even
        // when the test is skipped.
        SetImmutable(pictures / "m", false);
        SKIP_IF_ISOLATION_MISSING(seen);
        EXPECT_TRUE(seen.starts_with("refused: Nothing was moved:")) << seen;
        EXPECT_NE(seen.find(c.Named), std::string::npos) << seen;
        EXPECT_EQ(seen.find("the tree changed"), std::string::npos) << seen;
    }
}

// As a user, not root: a file the user may not read stops the move before anything moves, named.
TEST(StandardFolderMoveTest, AFileTheUserMayNotReadIsFoundBeforeAnythingMoves) {
    ScratchFolder scratch;
    const auto home = scratch.Path() / "home";
    WriteText(home / "Pictures" / "a.jpg", "first");
    WriteText(home / "Pictures" / "trip" / "secret.jpg", "not yours");
    WriteText(home / "Pictures" / "z.jpg", "last");
    fs::create_directories(scratch.Path() / "config");
    // lchown changes each entry itself and does not follow links. Every entry then has the same
    // unprivileged owner.
    for (const auto& entry : fs::recursive_directory_iterator(scratch.Path())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
    }
    // The iterator does not list its root, so the scratch folder is changed on its own.
    ASSERT_EQ(::chown(scratch.Path().c_str(), 65534, 65534), 0);
    // Mode 0 leaves even the owner without read permission. This file is therefore the one entry
    // the child cannot read.
    ASSERT_EQ(::chmod((home / "Pictures" / "trip" / "secret.jpg").c_str(), 0), 0);
    const auto before = SnapshotTree(scratch.Path());
    TChildLimits limits;
    limits.AsNobody = true;
    std::string whyNot;
    // Calls RunIsolated directly to set AsNobody, instead of going through InChild.
    const auto seen = RunIsolated(
        limits,
        [&] {
            EnterHome(home, scratch.Path());
            return Relocate("PICTURES", scratch.Path() / "Photos");
        },
        whyNot);
    if (!seen) {
        GTEST_SKIP() << whyNot;
    }
    // The error is the system's text for the failed read, attached to the path relative to
    // Pictures.
    EXPECT_EQ(*seen, "refused: Nothing was moved:\ntrip/secret.jpg: Permission denied");
    EXPECT_EQ(SnapshotTree(scratch.Path()), before);
}

// Another program fills the target's file system after three of ten files: the move puts back
// what it moved, says so, and leaves no folder behind that would block a retry.
TEST(StandardFolderMoveTest, AMoveThatFailsPartWayPutsBackWhatMoved) {
    ScratchFolder scratch;
    const auto source = scratch.Path() / "Pictures";
    // Ten files of 256 KiB each, 2.5 MiB in all, each filled with its own letter. The whole set
    // fits in the 4 MiB stick.
    for (int i = 0; i < 10; ++i) {
        WriteText(source / ("f" + std::to_string(i) + ".jpg"), std::string(256 << 10, 'a' + i));
    }
    const auto before = SnapshotTree(source);
    const auto seen = InChild(
        [&]() -> std::string {
            const auto stick = scratch.Path() / "stick";
            if (!MountTmpfs(stick, "size=4m")) {
                return "skip: cannot mount";
            }
            posix::TFolderMoveOptions options;
            // When f3.jpg is reached, 4 MiB of filler is written into a 4 MiB tmpfs. The write
            // stops once the file system is full, so f3.jpg has no room left.
            options.Progress = [&](const std::string& relative) {
                if (relative == "f3.jpg") {
                    std::ofstream filler(stick / "filler", std::ios::binary);
                    filler << std::string(4 << 20, 'f');
                }
            };
            const auto report =
                posix::MoveFolderContents(source, stick / "New" / "Pictures", options);
            // Builds the outcome text in the same style as Relocate, so that the whole outcome can
            // be compared in one expectation.
            std::string text = report.Success() ? "moved" : "failed at " + report.FailedName;
            text += report.PutBack ? ", put back" : ", not put back";
            for (const auto& note : report.Notes) {
                text += "\n" + note;
            }
            // A leftover target folder is reported, because it would block a retry.
            if (fs::exists(stick / "New")) {
                text += "\nthe target is left";
            }
            return text;
        },
        true);
    SKIP_IF_ISOLATION_MISSING(seen);
    // The failure is reported at f3.jpg, the entry the filler blocks. The note must name the
    // source path in full.
    EXPECT_EQ(seen, "failed at f3.jpg, put back\nEverything that had moved was put back: all "
                    "files are in " +
                        source.string() + ".");
    EXPECT_EQ(SnapshotTree(source), before);
}

// When even putting back fails (here the source became unchangeable part way), the move says
// which entries are left in the target and that the rest is in the source; moving them back later
// joins the two.
TEST(StandardFolderMoveTest, WhatCannotBePutBackIsNamedWithWhereItIs) {
    ScratchFolder scratch;
    const auto source = scratch.Path() / "Pictures";
    // Six files of 1000 bytes each. f3.jpg is the point where the source gets locked.
    for (int i = 0; i < 6; ++i) {
        WriteText(source / ("f" + std::to_string(i) + ".jpg"), std::string(1000, 'a' + i));
    }
    const auto before = SnapshotTree(source);
    const auto target = scratch.Path() / "New";
    bool locked = false;
    posix::TFolderMoveOptions options;
    options.AlwaysCopy = true;
    // Once the source folder is immutable, no entry can be added to it or removed from it. f3.jpg
    // fails, and the files already moved cannot be put back.
    options.Progress = [&](const std::string& relative) {
        if (relative == "f3.jpg") {
            locked = SetImmutable(source, true);
        }
    };
    const auto report = posix::MoveFolderContents(source, target, options);
    // Cleared before the skip check so the scratch folder can always be removed.
    SetImmutable(source, false);
    if (!locked) {
        GTEST_SKIP() << "no immutable folders here";
    }
    EXPECT_EQ(report.FailedName, "f3.jpg");
    EXPECT_FALSE(report.PutBack);
    EXPECT_EQ(report.Stranded, (std::vector<std::string>{"f0.jpg", "f1.jpg", "f2.jpg"}));
    EXPECT_EQ(report.Notes, (std::vector<std::string>{
                                "These are still in " + target.string() +
                                ", whole or in part: f0.jpg, f1.jpg, f2.jpg. Everything else is "
                                "in " +
                                source.string() + "."}));

    // The second move brings back only the stranded names. It merges them into the existing source
    // instead of treating the source as a fresh target.
    posix::TFolderMoveOptions back;
    back.Merge = true;
    back.Names = report.Stranded;
    EXPECT_TRUE(posix::MoveFolderContents(target, source, back).Success());
    EXPECT_EQ(SnapshotTree(source), before);
    // After the merge, the target folder is gone as well, not just emptied.
    EXPECT_FALSE(fs::exists(target));
}

// A move killed part way (here by the file size limit, on its sixth file) is found when the folder
// next moves: the earlier move is undone first, and the new one then moves everything.
TEST(StandardFolderMoveTest, AKilledMoveIsUndoneWhenTheFolderNextMoves) {
    // The retry goes once to the same target and once to another one. In both cases the earlier
    // unfinished move must be undone first.
    for (const char* retryTo : {"stick/Pictures", "stick/Photos"}) {
        SCOPED_TRACE(retryTo);
        ScratchFolder scratch;
        const auto home = scratch.Path() / "home";
        const auto pictures = home / "Pictures";
        for (int i = 0; i < 10; ++i) {
            // f5.jpg is 2 MiB and the rest are 64 KiB each. Only f5 is larger than the 1 MiB size
            // limit set on the mover process.
            const auto size = i == 5 ? std::size_t(2) << 20 : std::size_t(64) << 10;
            WriteText(pictures / ("f" + std::to_string(i) + ".jpg"), std::string(size, 'a' + i));
        }
        const auto before = SnapshotTree(pictures);
        const auto seen = InChild(
            [&]() -> std::string {
                if (!MountTmpfs(scratch.Path() / "stick", "size=16m")) {
                    return "skip: cannot mount";
                }
                EnterHome(home, scratch.Path());
                // The limits are set in a forked process, so the child that checks and retries
                // keeps no size limit of its own.
                const pid_t mover = ::fork();
                if (mover == 0) {
                    const rlimit noCore{0, 0};
                    // With a 1 MiB file size limit, writing f5 past 1 MiB raises SIGXFSZ, whose
                    // default action kills the process. The core limit of 0 keeps that kill from
                    // writing a core file.
                    const rlimit small{1 << 20, 1 << 20};
                    ::setrlimit(RLIMIT_CORE, &noCore);
                    ::setrlimit(RLIMIT_FSIZE, &small);
                    // The result is ignored: the process is expected to die inside this call.
                    // _exit is reached only if it does not.
                    Relocate("PICTURES", scratch.Path() / "stick" / "Pictures");
                    ::_exit(0);
                }
                int status = 0;
                ::waitpid(mover, &status, 0);
                // Anything other than death by SIGXFSZ means the scenario did not happen, and the
                // text says so.
                if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGXFSZ) {
                    return "the first move was not killed";
                }
                // Counts what the killed move left in the target, before anything tries to undo
                // it.
                std::string text = "killed with " +
                                   std::to_string(std::distance(
                                       fs::directory_iterator(scratch.Path() / "stick/Pictures"),
                                       fs::directory_iterator())) +
                                   " moved\n";
                // Records every folder reported as having an unfinished move, to check that the
                // kill was noticed.
                for (const auto& record : ListKnownFolderRecords()) {
                    if (record.UnfinishedMoveTarget) {
                        text += record.Id + " unfinished to " +
                                record.UnfinishedMoveTarget->string() + "\n";
                    }
                }
                text += Relocate("PICTURES", scratch.Path() / retryTo) + "\n";
                text += "now at " + CurrentPath("PICTURES").string();
                return text;
            },
            true);
        SKIP_IF_ISOLATION_MISSING(seen);
        const auto target = scratch.Path() / retryTo;
        EXPECT_EQ(seen, "killed with 5 moved\nPICTURES unfinished to " +
                            (scratch.Path() / "stick/Pictures").string() +
                            "\nmoved\nAn earlier move of this folder to " +
                            (scratch.Path() / "stick/Pictures").string() +
                            " that did not finish was undone: its files are back in " +
                            pictures.string() + ".\nMoved 10 entries from " + pictures.string() +
                            " to " + target.string() + ".\nnow at " + target.string());
    }
}

// Uses lstat, so a link is described rather than what it points to. If the call fails, the result
// is all zeros.
struct stat StatusOf(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// Reads the attribute of the path itself, without following links. "none" is returned when it is
// absent or longer than 64 bytes.
std::string Attribute(const fs::path& path, const char* name) {
    char value[64] = {};
    const auto length = ::lgetxattr(path.c_str(), name, value, sizeof value);
    return length < 0 ? "none" : std::string(value, static_cast<std::size_t>(length));
}

// What `cp -a` and `mv` keep, a move to another file system keeps: holes (a 1 GiB file with 8 KiB
// of data moves onto a 64 MiB stick), hard links within the folder, times, modes, owner and
// extended attributes.
TEST(StandardFolderMoveTest, AMoveAcrossFileSystemsKeepsWhatMvKeeps) {
    // The same check runs twice: once with a tmpfs target and once with a target on ext4 over a
    // loop device.
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "onto ext4 on a loop device" : "onto tmpfs");
        ScratchFolder scratch;
        const auto home = scratch.Path() / "home";
        const auto pictures = home / "Pictures";
        WriteText(pictures / "a.jpg", "picture");
        WriteText(pictures / "trip" / "b.jpg", "trip picture");
        fs::create_hard_link(pictures / "a.jpg", pictures / "trip" / "a-again.jpg");
        {
            // Writes 5 bytes at offset 0 and 6 bytes at 512 MiB, then extends the file to 1 GiB.
            // All but those bytes are holes.
            const int fd = ::open((pictures / "disk.img").c_str(), O_WRONLY | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, "start", 5, 0), 5);
            ASSERT_EQ(::pwrite(fd, "middle", 6, 512 << 20), 6);
            ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
            ::close(fd);
        }
        ASSERT_EQ(::chmod((pictures / "trip" / "b.jpg").c_str(), 0640), 0);
        // Changing the owner to another uid needs root, so without it the test fails here.
        ASSERT_EQ(::chown((pictures / "trip" / "b.jpg").c_str(), 4321, 4322), 0);
        if (::setxattr((pictures / "a.jpg").c_str(), "user.tag", "blue", 4, 0) != 0 ||
            ::setxattr((pictures / "trip").c_str(), "user.tag", "red", 3, 0) != 0) {
            GTEST_SKIP() << "no extended attributes here";
        }
        // Access time and then modification time, with nanoseconds. The nanoseconds show whether
        // the copy keeps sub-second precision.
        const timespec fileTimes[2] = {{1000000000, 5}, {1100000000, 7}};
        const timespec folderTimes[2] = {{1200000000, 0}, {1300000000, 9}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (pictures / "trip" / "b.jpg").c_str(), fileTimes, 0), 0);
        // The folder's times are set after all of its entries exist, because adding an entry would
        // change its modification time.
        ASSERT_EQ(::utimensat(AT_FDCWD, (pictures / "trip").c_str(), folderTimes, 0), 0);

        const auto seen = InChild(
            [&]() -> std::string {
                const auto stick = scratch.Path() / "stick";
                if (loop ? !MountLoopExt4(scratch.Path() / "stick.img", stick, 64)
                         : !MountTmpfs(stick, "size=64m")) {
                    return "skip: cannot mount";
                }
                EnterHome(home, scratch.Path());
                const auto text = Relocate("PICTURES", stick / "Pictures");
                // Three entries are expected: a.jpg, disk.img and trip. Any other text is returned
                // as it is and fails the comparison.
                if (text != "moved\nMoved 3 entries from " + pictures.string() + " to " +
                                (stick / "Pictures").string() + ".") {
                    return text;
                }
                const auto moved = stick / "Pictures";
                const auto sparse = StatusOf(moved / "disk.img");
                const auto b = StatusOf(moved / "trip" / "b.jpg");
                const auto trip = StatusOf(moved / "trip");
                std::string facts;
                // Prints 1 when the moved image takes at most 1 MiB on disk. A copy that filled
                // the holes would need 1 GiB, which cannot fit on a 64 MiB stick.
                facts += "image " + std::to_string(sparse.st_size) + " in " +
                         std::to_string(sparse.st_blocks * 512 <= (1 << 20)) + "\n";
                // The two names share an inode only if the hard link was kept rather than copied
                // twice.
                facts += "links " +
                         std::to_string(StatusOf(moved / "a.jpg").st_ino ==
                                        StatusOf(moved / "trip" / "a-again.jpg").st_ino) +
                         "\n";
                // The mode is masked to its permission bits and printed in decimal. 0640 is 6×64 +
                // 4×8 = 416.
                facts += "b " + std::to_string(b.st_mode & 07777) + " " + std::to_string(b.st_uid) +
                         ":" + std::to_string(b.st_gid) + " " + std::to_string(b.st_atim.tv_sec) +
                         "." + std::to_string(b.st_atim.tv_nsec) + " " +
                         std::to_string(b.st_mtim.tv_sec) + "." +
                         std::to_string(b.st_mtim.tv_nsec) + "\n";
                facts += "trip " + std::to_string(trip.st_mtim.tv_sec) + "." +
                         std::to_string(trip.st_mtim.tv_nsec) + "\n";
                facts += "tags " + Attribute(moved / "a.jpg", "user.tag") + " " +
                         Attribute(moved / "trip", "user.tag") + "\n";
                char middle[6] = {};
                const int image = ::open((moved / "disk.img").c_str(), O_RDONLY | O_CLOEXEC);
                // Reads back the six bytes at 512 MiB, to show the data beyond the holes moved
                // intact.
                const bool read = ::pread(image, middle, sizeof middle, 512 << 20) == sizeof middle;
                ::close(image);
                facts +=
                    "image bytes " + (read ? std::string(middle, sizeof middle) : "none") + "\n";
                facts += fs::exists(pictures) ? "source left" : "source gone";
                return facts;
            },
            true);
        SKIP_IF_ISOLATION_MISSING(seen);
        EXPECT_EQ(seen, "image 1073741824 in 1\n"
                        "links 1\n"
                        "b 416 4321:4322 1000000000.5 1100000000.7\n"
                        "trip 1300000000.9\n"
                        "tags blue red\n"
                        "image bytes middle\n"
                        "source gone");
    }
}

// user-dirs.dirs holds one line per folder in a shell's quotes: a name it cannot keep is refused
// before anything is made, and a file that is a link is rewritten where it leads.
TEST(StandardFolderMoveTest, UserDirsFileKeepsItsLinesAndItsLink) {
    // Each name holds a control character that cannot be written as-is in one quoted line of
    // user-dirs.dirs.
    for (const char* name : {"new\nline", "tab\there", "bell\x07", "del\x7f"}) {
        SCOPED_TRACE(name);
        ScratchFolder scratch;
        const auto home = scratch.Path() / "home";
        WriteText(home / "Pictures" / "a.jpg", "picture");
        WriteText(scratch.Path() / "config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
        // The snapshot includes user-dirs.dirs, so a refusal must not have rewritten it either.
        const auto before = SnapshotTree(scratch.Path());
        const auto seen = InChild([&] {
            EnterHome(home, scratch.Path());
            return Relocate("PICTURES", scratch.Path() / name);
        });
        SKIP_IF_ISOLATION_MISSING(seen);
        EXPECT_TRUE(seen.starts_with("refused: ")) << seen;
        EXPECT_EQ(SnapshotTree(scratch.Path()), before);
    }

    ScratchFolder scratch;
    const auto home = scratch.Path() / "home";
    WriteText(home / "Pictures" / "a.jpg", "picture");
    const auto kept = scratch.Path() / "dotfiles" / "user-dirs.dirs";
    WriteText(kept, "# mine\nXDG_MUSIC_DIR=\"$HOME/Music\"\n");
    fs::create_directories(scratch.Path() / "config");
    // A relative link: config/user-dirs.dirs resolves to dotfiles/user-dirs.dirs inside the
    // scratch folder.
    fs::create_symlink("../dotfiles/user-dirs.dirs", scratch.Path() / "config" / "user-dirs.dirs");
    const auto seen = InChild([&] {
        EnterHome(home, scratch.Path());
        return Relocate("PICTURES", home / "Photos");
    });
    SKIP_IF_ISOLATION_MISSING(seen);
    EXPECT_TRUE(seen.starts_with("moved")) << seen;
    EXPECT_TRUE(fs::is_symlink(scratch.Path() / "config" / "user-dirs.dirs"));
    // The new line is appended after the existing ones. The comment and the Music line stay as
    // they were, in the file the link names.
    EXPECT_EQ(ReadText(kept),
              "# mine\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_PICTURES_DIR=\"$HOME/Photos\"\n");
    EXPECT_EQ(ReadText(home / "Photos" / "a.jpg"), "picture");

    // "link/.." is the folder above the link's target, where the files go and the file points.
    fs::create_directories(scratch.Path() / "disk" / "albums");
    // An absolute link from the home to a folder outside it.
    fs::create_directory_symlink(scratch.Path() / "disk" / "albums", home / "albums");
    const auto dotted = InChild([&] {
        EnterHome(home, scratch.Path());
        return Relocate("PICTURES", home / "albums" / ".." / "Pictures");
    });
    EXPECT_TRUE(dotted.starts_with("moved")) << dotted;
    EXPECT_EQ(ReadText(scratch.Path() / "disk" / "Pictures" / "a.jpg"), "picture");
    // The target ends up outside the home, so the file records the full path instead of a $HOME
    // form.
    EXPECT_EQ(ReadText(kept), "# mine\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_PICTURES_DIR=\"" +
                                  (scratch.Path() / "disk" / "Pictures").string() + "\"\n");
}

} // namespace
} // namespace korvane::platform

#endif
