// These cases are written for POSIX names and trees; the Windows walk has its own tests.
#ifndef _WIN32

#include "app/cli/ScanCommand.h"

#include "scan/ScanTestSupport.h"
#include "support/IsolatedChild.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace korvane::cli {
namespace {

namespace fs = std::filesystem;

// What one run of the scan command gives: its exit code and everything it wrote to out and err.
struct TCommandResult {
    int ExitCode;
    std::string Out;
    std::string Err;
};

// The command leaves the file positioned past its output, so it is rewound first; the file is
// closed after reading, so each FILE can be read only once.
std::string ReadAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

TCommandResult RunScan(std::vector<std::string> args) {
    // The views point into args, which this function holds by value until the command has
    // returned.
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int exitCode = RunScanCommand(views, out, err);
    return {exitCode, ReadAll(out), ReadAll(err)};
}

// Root lacks no permission, so a test of missing ones runs the scan as "nobody" in a child
// process when it runs as root. Empty when that cannot be done.
std::optional<TCommandResult> RunScanWithoutPrivileges(std::vector<std::string> args) {
    // Without root privileges the scan already lacks the permissions under test, so it runs in
    // this process.
    if (::geteuid() != 0) {
        return RunScan(std::move(args));
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        return std::nullopt;
    }
    // An exit code the child uses only when it cannot drop privileges; a command that itself
    // exited with 125 would also be taken as a skip.
    constexpr int kCannotDrop = 125;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The child writes through the same temporary files; the parent reads them only after waitpid,
    // so the output is complete when read.
    const pid_t child = ::fork();
    if (child == 0) {
        // The supplementary groups and the group go first, because after setuid the process would
        // no longer have the right to change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            ::_exit(kCannotDrop);
        }
        const int exitCode = RunScanCommand(views, out, err);
        // _exit does not flush stdio buffers, so the output is flushed here or it would be lost.
        std::fflush(out);
        std::fflush(err);
        ::_exit(exitCode);
    }
    int status = 0;
    // When fork fails child is -1, waitpid is not called and the result is refused below.
    const bool ended = child > 0 && ::waitpid(child, &status, 0) == child;
    // A child ended by a signal is given 128 plus the signal's number, as shells report it.
    TCommandResult result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                          ReadAll(out), ReadAll(err)};
    if (!ended || result.ExitCode == kCannotDrop) {
        return std::nullopt;
    }
    return result;
}

// True when any user may pass through every folder above path.
bool OpenToEveryone(const fs::path& path) {
    // Walks up to the root: for /a/b/c it checks /a/b, /a and /, stopping when a folder is its own
    // parent; a relative path stops once its parent turns empty.
    for (auto folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if ((fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none) {
            return false;
        }
        if (folder == folder.parent_path()) {
            break;
        }
    }
    return true;
}

// Runs a test in another working folder and goes back to the old one afterwards.
class TWorkingFolder {
public:
    // The folder is saved on construction and restored on destruction, so a test that changes
    // folder and then fails an assertion still leaves later tests in the old one.
    TWorkingFolder() : FSaved(fs::current_path()) {}
    ~TWorkingFolder() { fs::current_path(FSaved); }
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

private:
    fs::path FSaved;
};

TEST(ScanCommandTest, JsonHoldsEveryFolderWithItsExactNameBytes) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    scratch.MakeFile("root/small", 10);
    scratch.MakeFile("root/bad\xff/big", 70000);
    scratch.MakeFile("root/two\nlines/big", 80000);
    const std::string rootText = root.string();

    const auto result = RunScan({"--min-size-step", "1", "--apparent-size", "--json", rootText});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    // The output must start with its settings and the "/" key; the order of the other keys is not
    // checked, so each is looked for on its own.
    const std::string expected = "{\"root\": \"" + rootText +
                                 "\", \"limit\": 65536, \"measure\": \"length\", \"method\": "
                                 "\"walk\", \"done\": true, \"folders\": {\n  \"/\": 150000,\n";
    EXPECT_TRUE(result.Out.starts_with(expected)) << result.Out;
    EXPECT_NE(result.Out.find("\n  \"" + rootText + "\": 150000"), std::string::npos);
    EXPECT_NE(result.Out.find("\n  \"" + rootText + "/bad\\udcff\": 70000"), std::string::npos);
    EXPECT_NE(result.Out.find("\n  \"" + rootText + "/two\\nlines\": 80000"), std::string::npos);
    EXPECT_TRUE(result.Out.ends_with("\n}}\n"));
}

TEST(ScanCommandTest, SummaryShowsTheLevelAsTheResultsPageDoes) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    scratch.MakeFile("root/alpha/f", 300);
    scratch.MakeFile("root/alpha/inner/g", 100);
    scratch.MakeFile("root/beta\nline/f", 200);
    scratch.MakeFile("root/big", 400);
    struct TCase {
        std::vector<std::string> Args;
        std::string Report;
    };
    // Only the head of each report is pinned; the newline in "beta\nline" must show as "?" so the
    // slice keeps to one line.
    const TCase cases[] = {
        {{"--apparent-size", root.string()},
         "root  1 000 B\nSlices:\n  #7799D6  alpha               400 B\n"
         "  #FFCF68  beta?line           200 B\n  #696969  Smaller objects...  400 B\n"
         "Biggest files:\n  #808080  big  400 B\n"},
        {{"--open", "alpha", "--apparent-size", root.string()},
         "alpha  400 B\nSlices:\n  #7799D6  inner               100 B\n"
         "  #696969  Smaller objects...  300 B\nBiggest files:\n  #808080  f  300 B\n"},
    };
    for (const auto& c : cases) {
        const auto result = RunScan(c.Args);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_TRUE(result.Out.starts_with(c.Report)) << result.Out;
    }
}

// As du and ncdu, a scan counts what files occupy on the disk unless asked for their lengths with
// du's --apparent-size. A hard-linked file counts once on the disk and by each name in length.
TEST(ScanCommandTest, CountsSizeOnDiskUnlessAskedForApparentSizes) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    const auto file = root / "file";
    std::ofstream(file, std::ios::binary) << std::string(100, 'x');
    fs::create_hard_link(file, root / "again");
    struct stat facts {};
    ASSERT_EQ(::stat(file.c_str(), &facts), 0);
    // st_blocks counts 512-byte units, so onDisk is what the file occupies; the hard link must be
    // counted once by that measure, while by length each name counts its 100 bytes, 200 in all.
    const std::int64_t onDisk = facts.st_blocks * 512;
    // A file system that keeps the 100 bytes inside the inode would report 0 blocks, leaving
    // nothing to tell the two measures apart.
    ASSERT_GT(onDisk, 0) << "the scratch file system keeps small files in their inode";
    const struct {
        std::vector<std::string> Args;
        std::string Measure;
        std::int64_t Total;
    } cases[] = {
        {{}, "disk usage", onDisk},
        {{"--disk-usage"}, "disk usage", onDisk},
        {{"--apparent-size"}, "length", 200},
        {{"--apparent-size", "--apparent-size"}, "length", 200},
    };
    for (const auto& c : cases) {
        auto args = c.Args;
        // Every case adds --json and the root, so the total is read from the root's key in the
        // folder table.
        args.insert(args.end(), {"--json", root.string()});
        const auto result = RunScan(args);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_NE(result.Out.find(", \"measure\": \"" + c.Measure + "\","), std::string::npos)
            << result.Out;
        const auto key = "\n  \"" + root.string() + "\": ";
        const auto at = result.Out.find(key);
        ASSERT_NE(at, std::string::npos) << result.Out;
        // stoll reads the digits after the key and stops at the comma or newline that follows
        // them.
        EXPECT_EQ(std::stoll(result.Out.substr(at + key.size())), c.Total) << result.Out;
    }
}

TEST(ScanCommandTest, RefusesWhatIsNotAFolderWithExitCodeTwo) {
    testing::ScratchFolder scratch;
    const auto file = scratch.MakeFile("file", 1);
    const auto folder = scratch.MakeFolder("folder");
    fs::create_directory_symlink(folder, scratch.Path() / "link");
    const auto pipe = scratch.Path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // Bad paths, bad or conflicting options and unusable imports must all be refused in the same
    // way.
    const std::vector<std::vector<std::string>> cases = {
        {(scratch.Path() / "missing").string()},
        {(scratch.Path() / "two\nlines").string()},
        {file.string()},
        {(scratch.Path() / "link").string()},
        {"--min-size-step", "6", folder.string()},
        {"--min-size-step", "x", folder.string()},
        {"--json"},
        {folder.string(), folder.string()},
        {"--unknown", folder.string()},
        {"--export", "-"},
        {"--export", "-", "--json", folder.string()},
        {"--export", "-", "--apparent-size", folder.string()},
        {"--disk-usage", "--apparent-size", folder.string()},
        {"--import"},
        {"--import", file.string(), folder.string()},
        {"--import", (scratch.Path() / "missing").string()},
        {"--import", file.string()},
        // A pipe without a writer is refused at once, not waited on.
        {"--import", pipe.string()},
        {"--import", folder.string()},
    };
    for (const auto& args : cases) {
        const auto result = RunScan(args);
        // Every refusal must exit 2, write nothing to out and exactly one line to err, so the path
        // holding a newline may not carry that newline into the message unchanged.
        EXPECT_EQ(result.ExitCode, 2) << args.front();
        EXPECT_TRUE(result.Out.empty());
        EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    }
}

TEST(ScanCommandTest, RefusesALinkHoweverItsNameEnds) {
    testing::ScratchFolder scratch;
    scratch.MakeFile("folder/f", 100);
    fs::create_directory_symlink(scratch.Path() / "folder", scratch.Path() / "link");
    const auto link = (scratch.Path() / "link").string();
    // A trailing slash or "." makes the system resolve through the link, so every form must still
    // be refused as a link with the exact message.
    for (const auto& arg : {link, link + "/", link + "//", link + "/.", link + "/./"}) {
        const auto result = RunScan({arg});
        EXPECT_EQ(result.ExitCode, 2) << arg;
        EXPECT_TRUE(result.Out.empty()) << arg;
        EXPECT_EQ(result.Err,
                  "korvane scan: " + arg + " is a symbolic link, and links are not followed\n");
    }
}

TEST(ScanCommandTest, ScansTheFolderTheSystemReachesForThePath) {
    testing::ScratchFolder scratch;
    const auto base = fs::canonical(scratch.Path());
    scratch.MakeFile("real/own", 300);
    scratch.MakeFile("real/target/inner", 100);
    scratch.MakeFile("links/beside", 500);
    fs::create_directory_symlink(base / "real/target", base / "links/link");
    const TWorkingFolder restore;
    struct TCase {
        fs::path WorkingFolder;
        std::string Path;
        fs::path Root;
        std::string Total;
    };
    // Paths must resolve as the system walks them, not by their text: "link/.." from links leads
    // to the parent of the link's target, base/real with 400 bytes, not back to links.
    const TCase cases[] = {
        {base, (base / "links/link/..").string(), base / "real", "400"},
        {base / "links", "link/..", base / "real", "400"},
        {base / "links", "link/../target/", base / "real/target", "100"},
        {base / "real/target", ".", base / "real/target", "100"},
        {base / "real/target", "..", base / "real", "400"},
        {base / "real/target", "../.././real/", base / "real", "400"},
    };
    for (const auto& c : cases) {
        fs::current_path(c.WorkingFolder);
        const auto result = RunScan({"--apparent-size", "--json", c.Path});
        EXPECT_EQ(result.ExitCode, 0) << c.Path << ": " << result.Err;
        EXPECT_TRUE(result.Out.starts_with("{\"root\": \"" + c.Root.string() + "\", "))
            << c.Path << ": " << result.Out;
        EXPECT_NE(result.Out.find("\n  \"" + c.Root.string() + "\": " + c.Total), std::string::npos)
            << c.Path << ": " << result.Out;
    }
}

TEST(ScanCommandTest, GivesTheSystemsReasonWhenTheFolderCannotBeReachedOrRead) {
    testing::ScratchFolder scratch;
    const auto base = fs::canonical(scratch.Path());
    // The child runs as nobody, which must get through every folder above base before any case can
    // be reached.
    if (!OpenToEveryone(base)) {
        KORVANE_SKIP_MISSING() << "other users cannot reach " << base;
    }
    // Creates folder/sub first and then narrows folder, so the sub exists while its parent blocks
    // it.
    const auto mode = [&base](const char* folder, fs::perms perms) {
        fs::create_directories(base / folder / "sub");
        fs::permissions(base / folder, perms);
        return (base / folder).string();
    };
    constexpr auto kReadSearch = fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec;
    // base itself is opened to reading and search by everyone, so only the folders made below it
    // decide each case.
    fs::permissions(base, kReadSearch);
    const auto file = scratch.MakeFile("file", 1).string();
    std::string tooLong = base.string();
    // Grows the path past 4096 bytes, so the system refuses it as too long.
    while (tooLong.size() <= 4096) {
        tooLong += "/x";
    }
    struct TCase {
        std::string Path;
        std::string Reason;
    };
    // In each case owner and others get the same search bit, so it holds whether the scan runs as
    // the owner or as nobody. Without search on its parent, sub cannot be reached; a root lacking
    // either read or search cannot be read.
    const TCase cases[] = {
        {mode("closed", fs::perms::none) + "/sub",
         "cannot reach " + base.string() + "/closed/sub: Permission denied"},
        {mode("private", fs::perms::owner_read | fs::perms::owner_write) + "/sub",
         "cannot reach " + base.string() + "/private/sub: Permission denied"},
        {mode("locked", fs::perms::none),
         "cannot read the folder " + base.string() + "/locked: Permission denied"},
        {mode("unlistable", fs::perms::owner_exec | fs::perms::others_exec),
         "cannot read the folder " + base.string() + "/unlistable: Permission denied"},
        {mode("unsearchable", fs::perms::owner_read | fs::perms::others_read),
         "cannot read the folder " + base.string() + "/unsearchable: Permission denied"},
        {file + "/sub", "cannot reach " + file + "/sub: Not a directory"},
        {tooLong, "cannot reach " + tooLong + ": File name too long"},
    };
    for (const auto& c : cases) {
        const auto result = RunScanWithoutPrivileges({c.Path});
        if (!result) {
            KORVANE_SKIP_MISSING() << "cannot run the scan as a user without privileges";
        }
        // The system's reason must follow the path after a colon, on a single line of err.
        EXPECT_EQ(result->ExitCode, 2) << c.Path;
        EXPECT_TRUE(result->Out.empty()) << result->Out;
        EXPECT_EQ(result->Err, "korvane scan: " + c.Reason + "\n");
    }
}

TEST(ScanCommandTest, OpensOnlyAFolderOfTheScanBelowItsRoot) {
    testing::ScratchFolder scratch;
    const auto base = fs::canonical(scratch.Path());
    const auto root = base / "root";
    scratch.MakeFile("root/alpha/f", 300);
    scratch.MakeFile("root/alpha/inner/g", 100);
    scratch.MakeFile("root/beta/f", 200);
    scratch.MakeFolder("root/empty");
    scratch.MakeFile("root-twin/alpha/f", 500);
    fs::create_directory_symlink(root / "alpha", root / "linked");
    scratch.MakeFolder("root/mounted");
    const testing::TMemoryFolder memory(root / "mounted");
    scratch.MakeFile("root/mounted/f", 700);
    struct stat rootStatus {};
    struct stat mountedStatus {};
    // The mounted case is only checked when root/mounted really lies on another device than root.
    const bool mounted = ::stat(root.c_str(), &rootStatus) == 0 &&
                         ::stat((root / "mounted").c_str(), &mountedStatus) == 0 &&
                         rootStatus.st_dev != mountedStatus.st_dev;

    struct TShown {
        std::string Open;
        std::string Level;
    };
    // Opens are accepted as names relative to the root, with trailing or doubled slashes, or as
    // absolute paths at or below it.
    const TShown shown[] = {
        {"alpha", "alpha  400 B\n"},
        {"alpha/", "alpha  400 B\n"},
        {"alpha//inner", "inner  100 B\n"},
        {(root / "alpha/inner").string(), "inner  100 B\n"},
        {root.string() + "/", "root  600 B\n"},
    };
    for (const auto& c : shown) {
        const auto result = RunScan({"--apparent-size", "--open", c.Open, root.string()});
        EXPECT_EQ(result.ExitCode, 0) << c.Open << ": " << result.Err;
        EXPECT_TRUE(result.Out.starts_with(c.Level)) << c.Open << ": " << result.Out;
    }

    // Refused alike: the empty name, any "." or ".." component even where it would lead back
    // inside, folders outside the root including the twin whose name starts the same, the missing
    // and the empty folder, and paths through the link.
    std::vector<std::string> refused = {
        "",
        "..",
        "../..",
        "../root-twin/alpha",
        "alpha/..",
        "./alpha",
        "alpha/./inner",
        "/etc",
        base.string(),
        (base / "root-twin/alpha").string(),
        "/",
        "missing",
        "empty",
        "linked",
        "linked/inner",
    };
    if (mounted) {
        refused.push_back("mounted");
    }
    for (const auto& open : refused) {
        // Each refusal is checked with and without --json, and its message must begin with the
        // --open value as given.
        for (const auto* format : {"", "--json"}) {
            std::vector<std::string> args = {"--apparent-size", "--open", open, root.string()};
            // An empty format adds no flag, giving the plain summary.
            if (*format != '\0') {
                args.insert(args.begin(), format);
            }
            const auto result = RunScan(args);
            EXPECT_EQ(result.ExitCode, 2) << open;
            EXPECT_TRUE(result.Out.empty()) << open << ": " << result.Out;
            EXPECT_TRUE(result.Err.starts_with("korvane scan: --open " + open + " ")) << result.Err;
            EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
        }
    }
}

// A tree exported and read back shows as its scan does, with --open and a limit too; only the
// figures line tells them apart.
TEST(ScanCommandTest, AnExportReadBackShowsAsTheScan) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    // Written, not sized, so that they occupy blocks on the disk too.
    for (const auto& [name, size] : {std::pair<const char*, std::size_t>{"alpha/f", 300000},
                                     {"alpha/inner/g", 100000},
                                     {"beta\xffline/f", 200},
                                     {"big", 400000}}) {
        fs::create_directories((root / name).parent_path());
        // Every file gets its full length of bytes, so both measures have something to count.
        std::ofstream(root / name, std::ios::binary) << std::string(size, 'x');
    }
    fs::create_hard_link(root / "big", root / "alpha/again");
    const auto saved = (scratch.Path() / "saved.json").string();
    const auto exported = RunScan({"--export", saved, root.string()});
    ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
    EXPECT_TRUE(exported.Out.empty());

    // Drops the last line: rfind starts before the final newline and keeps everything up to the
    // newline before it, so "a\nb\nfig\n" becomes "a\nb\n".
    const auto withoutFigures = [](const std::string& text) {
        return text.substr(0, text.rfind('\n', text.size() - 2) + 1);
    };
    const std::vector<std::vector<std::string>> views = {
        {},
        {"--open", "alpha"},
        {"--min-size-step", "1"},
        {"--disk-usage"},
        {"--apparent-size", "--min-size-step", "1"},
        {"--json"},
        {"--apparent-size", "--json"}};
    for (const auto& view : views) {
        auto live = view;
        live.push_back(root.string());
        auto imported = view;
        imported.insert(imported.end(), {"--import", saved});
        const auto scanned = RunScan(live);
        const auto read = RunScan(imported);
        EXPECT_EQ(read.ExitCode, 0) << read.Err;
        // For JSON the outputs must match byte for byte once the method field of the live scan is
        // taken out.
        if (std::find(view.begin(), view.end(), "--json") != view.end()) {
            // A saved scan does not tell how it was made; a live one does.
            auto walked = scanned.Out;
            const std::string method = ", \"method\": \"walk\"";
            ASSERT_NE(walked.find(method), std::string::npos) << walked;
            walked.erase(walked.find(method), method.size());
            EXPECT_EQ(read.Out, walked);
        } else {
            EXPECT_EQ(withoutFigures(read.Out), withoutFigures(scanned.Out));
            // The last line, dropped by withoutFigures, must end by naming the saved scan as its
            // source.
            EXPECT_TRUE(read.Out.ends_with("; saved scan\n")) << read.Out;
        }
    }
}

// A FILE that cannot be written is output that cannot be written: exit 1, at once.
TEST(ScanCommandTest, AnExportToAFileThatCannotBeWrittenExitsOneAtOnce) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    scratch.MakeFile("root/f", 10);
    const auto pipe = scratch.Path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct TCase {
        fs::path File;
        std::string Reason;
    };
    // Each case names the system's reason for the failed open, after the path.
    const TCase cases[] = {
        // Nobody reads the pipe: waiting for a reader would wait for ever.
        {pipe, "No such device or address"},
        {scratch.Path() / "missing/saved.json", "No such file or directory"},
        {scratch.MakeFolder("folder"), "Is a directory"},
    };
    for (const auto& c : cases) {
        const auto result = RunScan({"--export", c.File.string(), root.string()});
        EXPECT_EQ(result.ExitCode, 1) << c.File;
        EXPECT_EQ(result.Err,
                  "korvane scan: cannot write " + c.File.string() + ": " + c.Reason + "\n");
        EXPECT_TRUE(result.Out.empty());
    }
}

// The export is written beside FILE and takes its place only when whole: a full disk leaves the
// earlier export as it was, and nothing beside it.
TEST(ScanCommandTest, AnExportThatFailsLeavesTheEarlierFileAsItWas) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    // 400 empty files with long names make an export larger than the 16 KiB mount made below.
    for (int i = 0; i < 400; ++i) {
        scratch.MakeFile("root/a file with a name long enough to fill the disk " +
                         std::to_string(i));
    }
    const auto small = scratch.MakeFolder("small");
    const auto saved = small / "saved.json";
    korvane::testing::TChildLimits limits;
    limits.OwnMounts = true;
    std::string whyNot;
    const auto seen = korvane::testing::RunIsolated(
        limits,
        [&]() -> std::string {
            // Inside the isolated child a 16 KiB tmpfs covers small, so writing the export there
            // runs out of space.
            if (::mount("korvane-test", small.c_str(), "tmpfs", 0, "size=16k") != 0) {
                return "mount failed";
            }
            std::ofstream(saved) << "earlier export";
            const auto result = RunScan({"--export", saved.string(), root.string()});
            std::ifstream earlier(saved);
            std::string text((std::istreambuf_iterator<char>(earlier)),
                             std::istreambuf_iterator<char>());
            // The child reports the exit code, the error, the file's text and the number of
            // entries in small as a single string.
            return std::to_string(result.ExitCode) + "\n" + result.Err + text + "\n" +
                   std::to_string(
                       std::distance(fs::directory_iterator(small), fs::directory_iterator()));
        },
        whyNot);
    if (!seen) {
        GTEST_SKIP() << whyNot;
    }
    // Exit 1, the earlier text untouched and one entry in small, so no partial file is left beside
    // it.
    EXPECT_EQ(*seen, "1\nkorvane scan: cannot write " + saved.string() +
                         ": No space left on device\nearlier export\n1");
}

// A link to the earlier export stays a link, the file it leads to keeps its permissions, and a
// device is written as it is, not replaced.
TEST(ScanCommandTest, AnExportReplacesTheFileALinkLeadsToAndWritesADeviceAsItIs) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    scratch.MakeFile("root/f", 10);
    const auto earlier = scratch.MakeFile("exports/earlier.json");
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(earlier, ownerOnly);
    const auto link = scratch.Path() / "exports/latest.json";
    fs::create_symlink("earlier.json", link);

    const auto linked = RunScan({"--export", link.string(), root.string()});
    EXPECT_EQ(linked.ExitCode, 0) << linked.Err;
    // The link must still be a link, with the new export written into earlier.json and that file
    // keeping its owner-only permissions.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    std::ifstream written(earlier);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(text.starts_with("[1,")) << text;
    EXPECT_EQ(fs::status(earlier).permissions(), ownerOnly);
    // Only earlier.json and the link remain, so no temporary file is left in the folder.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(earlier.parent_path()), fs::directory_iterator()), 2);

    const auto device = RunScan({"--export", "/dev/null", root.string()});
    EXPECT_EQ(device.ExitCode, 0) << device.Err;
    // /dev/null must accept the export and remain a character device rather than be replaced by a
    // file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(ScanCommandTest, ABadSavedScanIsNamedWithTheByteWhereItFails) {
    testing::ScratchFolder scratch;
    const auto file = scratch.MakeFile("cut.json");
    // The text is 27 bytes, so byte 27, just past its end, is where the error must point.
    std::ofstream(file) << "[1,2,{},[{\"name\":\"/r\"},{\"na";
    const auto result = RunScan({"--import", file.string()});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "korvane scan: " + file.string() +
                              " is not a saved scan: byte 27: the text ends before the saved scan "
                              "does (the file is cut short)\n");
}

} // namespace
} // namespace korvane::cli

#endif
