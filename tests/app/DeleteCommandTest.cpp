/*
 * Runs the delete command in-process through RunCapturing and checks its exit code, standard
 * output and standard error word for word, then checks the file system for what went and what
 * stayed. Delete puts --permanently before the paths it is given, while RunDelete passes its
 * arguments unchanged, so the --trash, --json and usage cases can be covered too. The tests that
 * need a mount or a chroot run their body in an isolated child and return a text summary from it;
 * when the child cannot be made, whyNot gives the reason and the test is skipped. The whole file
 * builds only off Windows.
 */
#if !defined(_WIN32)

#include "app/cli/DeleteCommand.h"

#include "common/AppLog.h"
#include "support/CommandRun.h"
#include "support/IsolatedChild.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "support/ScratchHome.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace korvane::cli {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ScratchFolder;
using korvane::testing::SnapshotTree;

korvane::testing::TCommandRun Delete(const std::vector<std::string>& paths) {
    // The string_views point into the caller's strings, so paths must stay alive while the command
    // runs.
    std::vector<std::string_view> args{"--permanently"};
    args.insert(args.end(), paths.begin(), paths.end());
    return korvane::testing::RunCapturing(
        [&](std::FILE* out, std::FILE* err) { return RunDeleteCommand(args, out, err); });
}

// Each path that cannot be deleted gets its own line and reason; the valid paths around it are
// deleted all the same, and the command says it left something.
TEST(DeleteCommandTest, EveryPathLeftIsNamedWithItsReasonAndTheOthersGoOn) {
    ScratchFolder scratch;
    const auto first = scratch.MakeFile("first", 1);
    const auto last = scratch.MakeFile("last", 1);
    fs::create_directories(scratch.Path() / "target");
    std::ofstream(scratch.Path() / "target/keep") << "keep";
    // "loop" is a symlink whose target is its own name, so loop/x can never be resolved. "link" is
    // a directory symlink to target, whose file keep must survive every case that reaches through
    // it.
    fs::create_symlink("loop", scratch.Path() / "loop");
    fs::create_directory_symlink(scratch.Path() / "target", scratch.Path() / "link");
    // This snapshot of target must still match after the run, which shows that neither link/keep
    // nor link/.. reached through the link.
    const auto before = SnapshotTree(scratch.Path() / "target");
    // Paths are built by joining strings so that each one, such as "link/..", is exactly the text
    // the command receives and repeats in its error line.
    const std::string s = scratch.Path().native();

    struct TCase {
        std::string Path;
        std::string Reason;
    };
    // The first and third reasons are the system's error texts; the others are the command's own.
    // The 5000-character name is longer than a file name may be.
    const std::vector<TCase> cases{
        {s + "/missing", "No such file or directory"},
        {s + "/loop/x", "The path leads through a link"},
        {s + "/" + std::string(5000, 'n'), "File name too long"},
        {s + "/link/keep", "The path leads through a link"},
        {s + "/link/..", "The path has a \".\" or \"..\" component"},
    };
    // The valid files sit before and after the five bad paths, so the test shows that deletion
    // carries on after failures, in both directions.
    std::vector<std::string> paths{first};
    std::string expectedErr;
    for (const auto& c : cases) {
        paths.push_back(c.Path);
        // One stderr line for each bad path, in the order the paths were given.
        expectedErr += "korvane: not deleted: " + c.Path + ": " + c.Reason + "\n";
    }
    paths.push_back(last);

    const auto run = Delete(paths);
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, expectedErr);
    // The total counts each of the seven arguments: 2 deleted plus 5 errors.
    EXPECT_EQ(run.Out, "Total files: 7\nDeleted successfully: 2\nErrors: 5\n");
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(last));
    EXPECT_EQ(SnapshotTree(scratch.Path() / "target"), before);
}

// The root is asked for only inside a scratch file system the child sees as "/": should the
// refusal ever break, the command deletes that and nothing of the machine it runs on.
TEST(DeleteCommandTest, TheRootIsRefusedAndLeftWhole) {
    ScratchFolder scratch;
    // This folder is mounted over in the child and becomes its "/".
    const auto root = scratch.MakeFolder("fs");
    const std::string dots = "The path has a \".\" or \"..\" component";
    struct TCase {
        const char* Path;
        std::string Reason;
    };
    // "/" and "//" are refused as roots. "/." and "/tmp/.." are named for their dot components
    // rather than as the root they lead to.
    const std::vector<TCase> cases{
        {"/", "It is the root of a file system"},
        {"/.", dots},
        {"//", "It is the root of a file system"},
        {"/tmp/..", dots},
    };
    std::vector<std::string> paths;
    // The child returns the exit code, then stdout, then stderr, then its verdict; four paths give
    // 0 deleted and 4 errors.
    std::string expected = "1\nTotal files: 4\nDeleted successfully: 0\nErrors: 4\n";
    for (const auto& c : cases) {
        paths.emplace_back(c.Path);
        expected += "korvane: not deleted: " + std::string(c.Path) + ": " + c.Reason + "\n";
    }
    expected += "intact";

    korvane::testing::TChildLimits limits;
    limits.OwnMounts = true;
    std::string whyNot;
    const auto seen = korvane::testing::RunIsolated(
        limits,
        [&]() -> std::string {
            // A 1 MiB tmpfs over root means that anything the command removes after the chroot
            // lives only in memory. A failure text returned here can never match expected.
            if (::mount("korvane-test", root.c_str(), "tmpfs", 0, "size=1m") != 0) {
                return "mount failed";
            }
            // /tmp is created so that "/tmp/.." names a real path. /tmp and marker are also the
            // things checked for survival afterwards.
            fs::create_directory(root / "tmp");
            std::ofstream(root / "marker") << "marker";
            // After the chroot, marker must be visible at "/" and the scratch folder must not be.
            // Unless "/" is surely the tmpfs, the command is never run.
            if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0 || !fs::exists("/marker") ||
                fs::exists(scratch.Path())) {
                return "not inside the scratch file system";
            }
            const auto run = Delete(paths);
            // "intact" only when both marker and /tmp survived the command.
            const bool intact = fs::exists("/marker") && fs::exists("/tmp");
            return std::to_string(run.Code) + "\n" + run.Out + run.Err +
                   (intact ? "intact" : "harmed");
        },
        whyNot);
    // seen is empty when the isolated child could not run; whyNot then holds the reason.
    if (!seen) {
        KORVANE_SKIP_MISSING() << whyNot;
    }
    EXPECT_EQ(*seen, expected);
}

TEST(DeleteCommandTest, ALinkWithATrailingSlashGoesAsALinkAndAllIsWellExitsZero) {
    ScratchFolder scratch;
    std::ofstream(scratch.MakeFolder("target") / "keep") << "keep";
    fs::create_directory_symlink(scratch.Path() / "target", scratch.Path() / "link");
    scratch.MakeFile("folder/a", 1);

    // A trailing slash on "link" names the directory it points to. The command must still remove
    // only the link, while "folder/" is a real folder removed with its file.
    const auto run =
        Delete({(scratch.Path() / "link").native() + "/", (scratch.Path() / "folder/").native()});
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, "Total files: 2\nDeleted successfully: 2\nErrors: 0\n");
    // target/keep is left because the link was removed, not followed.
    EXPECT_TRUE(fs::exists(scratch.Path() / "target/keep"));
    // symlink_status looks at the link itself without following it, so a link left behind would
    // still be seen.
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.Path() / "link")));
}

// What lies below a mount point stays, as a file that cannot be deleted does: named, and the
// command says it left something.
TEST(DeleteCommandTest, AMountPointInsideAFolderIsNamedAsLeftAndExitsOne) {
    ScratchFolder scratch;
    scratch.MakeFile("collected/own", 1);
    // mounted is a plain folder inside collected; in the child it becomes a mount point.
    const auto mounted = scratch.MakeFolder("collected/mounted");
    korvane::testing::TChildLimits limits;
    limits.OwnMounts = true;
    std::string whyNot;
    const auto seen = korvane::testing::RunIsolated(
        limits,
        [&]() -> std::string {
            if (::mount("korvane-test", mounted.c_str(), "tmpfs", 0, "size=1m") != 0) {
                return "mount failed";
            }
            std::ofstream(mounted / "inside") << "inside";
            // The delete is aimed at collected, the parent of the mount point, not at the mount
            // itself.
            const auto run = Delete({(scratch.Path() / "collected").native()});
            // Here stderr comes before stdout, followed by whether the file inside the mount still
            // exists.
            return std::to_string(run.Code) + "\n" + run.Err + run.Out +
                   (fs::exists(mounted / "inside") ? "kept" : "lost");
        },
        whyNot);
    if (!seen) {
        GTEST_SKIP() << whyNot;
    }
    // collected/own is deleted and the mount point is the single error, so the summary gives 2
    // total, 1 deleted and 1 error, with exit code 1.
    EXPECT_EQ(*seen, "1\nkorvane: not deleted: " + mounted.native() +
                         ": It is a mount point or on another file system\n"
                         "Total files: 2\nDeleted successfully: 1\nErrors: 1\nkept");
    // own lies outside the tmpfs, so its removal is seen from this process after the child ends.
    EXPECT_FALSE(fs::exists(scratch.Path() / "collected/own"));
}

// Unlike Delete, this adds no mode flag, so each case chooses its own.
korvane::testing::TCommandRun RunDelete(const std::vector<std::string_view>& args) {
    return korvane::testing::RunCapturing(
        [&](std::FILE* out, std::FILE* err) { return RunDeleteCommand(args, out, err); });
}

// To the trash each path counts once, as it moves whole; the failures are named as a permanent
// deletion names them, on stderr and, with --json, in the object too.
TEST(DeleteCommandTest, TrashMovesEachPathWholeAndCountsPaths) {
    ScratchFolder scratch;
    // XDG_DATA_HOME points into the scratch folder, so the trash is made under scratch/data, as
    // the data/Trash/files check shows.
    const korvane::testing::TEnvOverride data("XDG_DATA_HOME", scratch.Path() / "data");
    // folder holds a and b, two files that must travel as one item.
    const auto folder = scratch.MakeFile("folder/a", 1).parent_path();
    scratch.MakeFile("folder/b", 1);
    const auto file = scratch.MakeFile("file", 1);
    const auto missing = (scratch.Path() / "missing").native();
    const auto err = "korvane: not moved to trash: " + missing + ": No such file or directory\n";

    const auto text = RunDelete({"--trash", folder.native(), missing});
    EXPECT_EQ(text.Code, 1);
    // Total counts the two arguments, not the two files inside folder.
    EXPECT_EQ(text.Out, "Total items: 2\nMoved to trash: 1\nErrors: 1\n");
    EXPECT_EQ(text.Err, err);
    // The folder arrives in the trash whole, under its own name and with its contents.
    EXPECT_TRUE(fs::exists(scratch.Path() / "data/Trash/files/folder/b"));

    // With --json the failure is still written to stderr, as well as appearing in the object's
    // failures array.
    const auto json = RunDelete({"--json", "--trash", file.native(), missing});
    EXPECT_EQ(json.Code, 1);
    EXPECT_EQ(json.Out, "{\"mode\": \"trash\", \"total\": 2, \"moved\": 1, \"errors\": 1, "
                        "\"failures\": [\n  {\"path\": \"" +
                            missing + "\", \"reason\": \"No such file or directory\"}\n]}\n");
    EXPECT_EQ(json.Err, err);
    EXPECT_FALSE(fs::exists(file));

    const auto clean = scratch.MakeFile("clean", 1);
    // In permanent mode the JSON uses "deleted" where trash mode uses "moved", and an empty
    // failures array still appears.
    const auto permanently = RunDelete({"--permanently", "--json", clean.native()});
    EXPECT_EQ(permanently.Code, 0);
    EXPECT_EQ(permanently.Out, "{\"mode\": \"permanently\", \"total\": 1, \"deleted\": 1, "
                               "\"errors\": 0, \"failures\": []}\n");
    EXPECT_FALSE(fs::exists(clean));

    // The day's log, in the scratch home, keeps each path that went or stayed.
    const auto log = korvane::testing::ReadText(AppLog().LogFileName());
    for (const auto& line :
         {"Moved to trash: " + folder.native(), "Moved to trash: " + file.native(),
          "Not moved to trash: " + missing + ": No such file or directory",
          "Deleted: " + clean.native()}) {
        // Searching for each entry with its newline makes it match only as a whole log line ending
        // there.
        EXPECT_NE(log.find(line + "\n"), std::string::npos) << line << "\n" << log;
    }
}

TEST(DeleteCommandTest, AModeIsAskedForOnceBeforeThePaths) {
    ScratchFolder scratch;
    const auto file = scratch.MakeFile("file", 1);
    // No mode, --json alone, both modes, a mode given twice, and a mode with no paths: every one
    // is a usage error with code 2.
    const std::vector<std::vector<std::string_view>> cases{
        {file.native()},
        {"--json", file.native()},
        {"--trash", "--permanently", file.native()},
        {"--trash", "--trash", file.native()},
        {"--trash"},
    };
    for (const auto& args : cases) {
        const auto run = RunDelete(args);
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Err, "usage: korvane delete --permanently|--trash [--json] PATH...\n");
    }
    // None of the refused command lines removed the file.
    EXPECT_TRUE(fs::exists(file));
}

} // namespace
} // namespace korvane::cli

#endif
