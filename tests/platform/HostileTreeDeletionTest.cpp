#if !defined(_WIN32)

// Trees built to lure the deletion out of what was collected: bind mounts, links on the way, dot
// components, file system roots, depths past the descriptor limit, folders the user may not read.
// Each deletion runs in a child process under the conditions it must survive; afterwards every
// byte outside the collected items must still be there.

#include "platform/ItemDeletion.h"
#include "platform/PathErrors.h"
#include "support/IsolatedChild.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "support/TreeSnapshot.h"
#include "tests/platform/DeletionSinkRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using korvane::testing::MountCallsMissing;
using korvane::testing::RunIsolated;
using korvane::testing::ScratchFolder;
using korvane::testing::SnapshotTree;
using korvane::testing::TChildLimits;
using korvane::testing::TRecordingSink;

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The deletion of one item as the child saw it: "tried deleted" and the failures' reasons.
std::string Delete(const fs::path& item) {
    TRecordingSink sink;
    const auto result = DeleteCollectedItem(item, std::nullopt, sink);
    std::string text = std::to_string(static_cast<int>(result.Outcome)) + " " +
                       std::to_string(sink.Tried) + " " + std::to_string(sink.Deleted);
    if (result.Reason) {
        text += " item: " + ErrorText(result.Reason);
    }
    std::vector<std::string> failures;
    for (const auto& [path, reason] : sink.Failures) {
        failures.push_back(path.filename().string() + ": " + ErrorText(reason));
    }
    std::sort(failures.begin(), failures.end());
    for (const auto& failure : failures) {
        text += "\n" + failure;
    }
    return text;
}

std::string Done(int tried, int deleted) {
    return "0 " + std::to_string(tried) + " " + std::to_string(deleted);
}

bool Bind(const fs::path& from, const fs::path& onto) {
    return ::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// Each way the system may tell a mount point: openat2, then statx, name_to_handle_at and
// /proc/self/fdinfo as each newer one is missing.
const int kMountChecks[] = {0, 1, 2, 3};

TEST(HostileTreeDeletionTest, BindMountsInsideACollectedFolderAreNeverEntered) {
    for (const int missing : kMountChecks) {
        SCOPED_TRACE("system calls missing: " + std::to_string(missing));
        ScratchFolder scratch;
        WriteText(scratch.Path() / "outside/keep", "outside");
        WriteText(scratch.Path() / "sibling", "sibling");
        WriteText(scratch.Path() / "collected/own", "own");
        WriteText(scratch.Path() / "collected/deeper/own2", "own2");
        scratch.MakeFolder("collected/other");
        scratch.MakeFolder("collected/deeper/up");
        const auto before = SnapshotTree(scratch.Path(), {"collected"});

        TChildLimits limits;
        limits.OwnMounts = true;
        limits.MissingCalls = MountCallsMissing(missing);
        std::string whyNot;
        const auto seen = RunIsolated(
            limits,
            [&]() -> std::string {
                // Another folder of the same file system, and the collected folder's own parent.
                if (!Bind(scratch.Path() / "outside", scratch.Path() / "collected/other") ||
                    !Bind(scratch.Path(), scratch.Path() / "collected/deeper/up")) {
                    return "bind failed";
                }
                return Delete(scratch.Path() / "collected");
            },
            whyNot);
        if (!seen) {
            KORVANE_SKIP_MISSING() << whyNot;
        }
        EXPECT_EQ(*seen, Done(4, 2) + "\nother: It is a mount point or on another file system" +
                             "\nup: It is a mount point or on another file system");
        EXPECT_EQ(SnapshotTree(scratch.Path(), {"collected"}), before);
        EXPECT_FALSE(fs::exists(scratch.Path() / "collected/own"));
        EXPECT_FALSE(fs::exists(scratch.Path() / "collected/deeper/own2"));
    }
}

TEST(HostileTreeDeletionTest, TheRootOfAFileSystemIsNeverAnItem) {
    ScratchFolder scratch;
    scratch.MakeFolder("fs");
    TChildLimits limits;
    limits.OwnMounts = true;
    std::string whyNot;
    const auto seen = RunIsolated(
        limits,
        [&]() -> std::string {
            const auto root = scratch.Path() / "fs";
            if (::mount("korvane-test", root.c_str(), "tmpfs", 0, "size=1m") != 0) {
                return "mount failed";
            }
            WriteText(root / "a/file", "a");
            WriteText(root / "top", "top");
            std::string text = Delete(root) + "\n" + Delete(root.native() + "/");
            // Inside, the whole file system seen as "/".
            if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0) {
                return "chroot failed";
            }
            for (const char* item : {"/", "/.", "//", "/./", "/a/..", ".", "a/.."}) {
                text += "\n" + Delete(item);
            }
            text += fs::exists("/a/file") && fs::exists("/top") ? "\nintact" : "\nharmed";
            return text;
        },
        whyNot);
    if (!seen) {
        KORVANE_SKIP_MISSING() << whyNot;
    }
    const std::string root = "3 0 0 item: It is the root of a file system";
    const std::string dots = "3 0 0 item: The path has a \".\" or \"..\" component";
    EXPECT_EQ(*seen, root + "\n" + root + "\n" + root + "\n" + dots + "\n" + root + "\n" + dots +
                         "\n" + dots + "\n" + dots + "\n" + dots + "\nintact");
}

TEST(HostileTreeDeletionTest, NothingIsReachedThroughALinkOrADotComponent) {
    ScratchFolder scratch;
    WriteText(scratch.Path() / "target/keep", "keep");
    WriteText(scratch.Path() / "target-sibling/keep", "sibling");
    WriteText(scratch.Path() / "c/own", "own");
    fs::create_directory_symlink(scratch.Path() / "target", scratch.Path() / "c/link");
    fs::create_directory_symlink(scratch.Path() / "c", scratch.Path() / "to-c");
    const auto before = SnapshotTree(scratch.Path());

    struct TCase {
        const char* Item;
        const char* Reason;
    };
    const TCase cases[] = {
        {"c/link/..", "The path has a \".\" or \"..\" component"},
        {"c/link/.", "The path has a \".\" or \"..\" component"},
        {"c/./own", "The path has a \".\" or \"..\" component"},
        {"c/link/keep", "The path leads through a link"},
        {"to-c/own", "The path leads through a link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        TRecordingSink sink;
        const auto result =
            DeleteCollectedItem(scratch.Path().native() + "/" + c.Item, std::nullopt, sink);
        EXPECT_EQ(result, TItemOutcome::Unreadable);
        EXPECT_EQ(ErrorText(result.Reason), c.Reason);
        EXPECT_EQ(sink.Tried, 0);
        EXPECT_EQ(SnapshotTree(scratch.Path()), before);
    }
}

// A chain far deeper than the descriptor limit: every file and every folder goes, with at most a
// bounded number of folders open.
TEST(HostileTreeDeletionTest, AChainDeeperThanTheDescriptorLimitIsDeletedWhole) {
    constexpr int kDepth = 1500;
    ScratchFolder scratch;
    WriteText(scratch.Path() / "outside/keep", "keep");
    // Built through descriptors: a path per level would cost time growing with the depth.
    int folder = ::open(scratch.MakeFolder("collected").c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < kDepth && folder >= 0; ++level) {
        ::close(::openat(folder, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ::mkdirat(folder, "d", 0755);
        const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    ASSERT_GE(folder, 0);
    ::close(folder);
    auto before = SnapshotTree(scratch.Path(), {"collected"});
    before.erase("collected");

    TChildLimits limits;
    limits.MaxOpenFiles = 128;
    std::string whyNot;
    const auto seen = RunIsolated(
        limits, [&] { return Delete(scratch.Path() / "collected"); }, whyNot);
    ASSERT_TRUE(seen) << whyNot;
    EXPECT_EQ(*seen, Done(kDepth, kDepth));
    EXPECT_EQ(SnapshotTree(scratch.Path(), {"collected"}), before);
}

// As a user, not root: a folder that cannot be listed and a file that cannot be removed are
// counted and named, never passed over in silence.
TEST(HostileTreeDeletionTest, WhatCannotBeListedOrDeletedIsNamedWithItsReason) {
    ScratchFolder scratch;
    WriteText(scratch.Path() / "collected/gone", "gone");
    WriteText(scratch.Path() / "collected/locked/hidden", "hidden");
    WriteText(scratch.Path() / "collected/fixed/stays", "stays");
    for (const auto& entry : fs::recursive_directory_iterator(scratch.Path())) {
        [[maybe_unused]] const int ignored = ::lchown(entry.path().c_str(), 65534, 65534);
    }
    [[maybe_unused]] const int ignored = ::chown(scratch.Path().c_str(), 65534, 65534);
    fs::permissions(scratch.Path() / "collected/locked", fs::perms::none);
    fs::permissions(scratch.Path() / "collected/fixed",
                    fs::perms::owner_read | fs::perms::owner_exec);

    TChildLimits limits;
    limits.AsNobody = true;
    std::string whyNot;
    const auto seen = RunIsolated(
        limits, [&] { return Delete(scratch.Path() / "collected"); }, whyNot);
    if (!seen) {
        KORVANE_SKIP_MISSING() << whyNot;
    }
    EXPECT_EQ(*seen, Done(3, 1) + "\nlocked: Permission denied\nstays: Permission denied");
    fs::permissions(scratch.Path() / "collected/locked", fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(scratch.Path() / "collected/locked/hidden"));
    EXPECT_TRUE(fs::exists(scratch.Path() / "collected/fixed/stays"));
}

} // namespace
} // namespace korvane::platform

#endif
