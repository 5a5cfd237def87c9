// These cases are written for POSIX names and trees; the Windows walk has its own tests.
#ifndef _WIN32

#include "scan/Scanner.h"

#include "scan/FileSizeLimit.h"
#include "scan/ScanResult.h"
#include "scan/ScanTestSupport.h"
#include "support/IsolatedChild.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

// Worked total for the root: a.bin 100, its hard link hard 100, A's 30 (f1 10 and B/f2 20), and 7
// and 9 under the two odd names, giving 246. The symlinks, the fifo, the outside tree reached only
// through a link and every zero-byte file add nothing.
TEST(ScannerTest, CountsRegularFilesOnceInEveryFolderAboveThemAndFollowsNoLink) {
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    scratch.MakeFile("root/a.bin", 100);
    scratch.MakeFile("root/zero", 0);
    scratch.MakeFile("root/A/f1", 10);
    scratch.MakeFile("root/A/zero", 0);
    scratch.MakeFile("root/A/B/f2", 20);
    scratch.MakeFolder("root/A/empty");
    scratch.MakeFile("root/A/zeros/z", 0);
    scratch.MakeFile("outside/big", 1000);
    // Names holding bytes that are not valid UTF-8, or holding a newline, must still appear in the
    // keys byte for byte.
    scratch.MakeFile("root/bad\xff\xfe/f", 7);
    scratch.MakeFile("root/new\nline/x\ny", 9);
    scratch.MakeFolder("root/loop");
    fs::create_symlink(root / "A/f1", root / "linkfile");
    fs::create_symlink(root / "A", root / "linkdir");
    fs::create_symlink(scratch.Path() / "outside", root / "outside");
    // A link to the parent would loop without end if the walk followed it.
    fs::create_symlink("..", root / "loop/up");
    fs::create_symlink("missing", root / "dangling");
    fs::create_hard_link(root / "a.bin", root / "hard");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0644), 0);

    // A hard link is a second entry and counts again, as every listed file does.
    EXPECT_EQ(ScanToMap(root, 0),
              ExpectedTable(
                  root, {{"", 246}, {"A", 30}, {"A/B", 20}, {"bad\xff\xfe", 7}, {"new\nline", 9}}));
}

// For each step, the file of exactly the limit is left out and the one of limit+1 is counted. The
// 1-byte file counts only when the limit is 0, where the root total is 0+1+1=2.
TEST(ScannerTest, CountsOnlyFilesStrictlyLargerThanTheLimitOfEachStep) {
    for (int step = 0; step < kFileSizeLimitSteps; ++step) {
        SCOPED_TRACE(step);
        ScratchFolder scratch;
        const auto limit = FileSizeLimitOfStep(step);
        const auto root = scratch.MakeFolder("root");
        scratch.MakeFile("root/exactly/f", static_cast<std::uintmax_t>(limit));
        scratch.MakeFile("root/above/f", static_cast<std::uintmax_t>(limit + 1));
        scratch.MakeFile("root/tiny", 1);
        const auto tiny = limit < 1 ? 1 : 0;
        EXPECT_EQ(ScanToMap(root, limit),
                  ExpectedTable(root, {{"", limit + 1 + tiny}, {"above", limit + 1}}));
    }
    EXPECT_EQ(FileSizeLimitOfStep(5), 134217728);
    EXPECT_EQ(FileSizeLimitLabelOfStep(1), "Tiny (>64Kb)");
}

// Bytes written out, so that the file has blocks of its own.
std::int64_t WriteFile(const fs::path& path, std::size_t size) {
    // st_blocks is in 512-byte units, so the product is the number of bytes the file occupies on
    // disk.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'k');
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return static_cast<std::int64_t>(status.st_blocks) * 512;
}

// Length counts every name of every file at its full size, while Allocated counts the blocks
// actually used and counts each hard-linked file only once.
TEST(ScannerTest, OnDiskCountsAllocatedBlocksAndEveryHardLinkedFileOnce) {
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    // A gigabyte that occupies almost nothing.
    const auto sparse = scratch.MakeFile("root/sparse/image", std::uintmax_t{1} << 30);
    struct stat sparseStatus {};
    ASSERT_EQ(::stat(sparse.c_str(), &sparseStatus), 0);
    const std::int64_t sparseBytes = static_cast<std::int64_t>(sparseStatus.st_blocks) * 512;
    // Small files each take a whole block.
    std::int64_t smallBytes = 0;
    for (int i = 0; i < 20; ++i) {
        smallBytes += WriteFile(root / "small" / std::to_string(i), 100);
    }
    // One file under four names in three folders: it counts once, in the folder listed first.
    const std::int64_t linkedBytes = WriteFile(root / "a/shared", 300000);
    fs::create_directories(root / "b");
    fs::create_hard_link(root / "a/shared", root / "b/shared");
    fs::create_hard_link(root / "a/shared", root / "b/again");
    fs::create_directories(root / "c");
    fs::create_hard_link(root / "a/shared", root / "c/shared");
    ASSERT_GT(smallBytes, 20 * 100);
    // This checks that the gigabyte file is sparse here, occupying less than a megabyte, so the
    // two measures differ.
    ASSERT_LT(sparseBytes, 1 << 20);

    // By length: 1073741824 for the sparse file, 2000 for the twenty small files, and 1200000
    // because all four names of the shared file count.
    EXPECT_EQ(ScanToMap(root, 0).at(root.native()),
              (std::int64_t{1} << 30) + 20 * 100 + 4 * 300000);

    const auto table = ScanToMap(root, 0, platform::TSizeMeasure::Allocated);
    EXPECT_EQ(table.at(root.native()), sparseBytes + smallBytes + linkedBytes);
    EXPECT_EQ(table.at((root / "small").native()), smallBytes);
    // Only the sum over a, b and c is checked, because the one copy may land in any of them, and a
    // folder left with nothing has no key.
    std::int64_t linkedSeen = 0;
    for (const char* folder : {"a", "b", "c"}) {
        const auto found = table.find((root / folder).native());
        linkedSeen += found == table.end() ? 0 : found->second;
    }
    EXPECT_EQ(linkedSeen, linkedBytes);
    // The limit weighs what a file occupies: a block-sized file of 100 bytes is above 1000.
    EXPECT_EQ(
        ScanToMap(root, 1000, platform::TSizeMeasure::Allocated).at((root / "small").native()),
        smallBytes);
    // By length each small file is 100 bytes, which is not above 1000, so the folder counts
    // nothing and gets no key.
    EXPECT_EQ(ScanToMap(root, 1000).count((root / "small").native()), 0U);
}

TEST(ScannerTest, RootThatCannotBeEnteredGivesAnEmptyFinishedTable) {
    ScratchFolder scratch;
    scratch.MakeFile("file", 5);
    scratch.MakeFile("folder/f", 5);
    scratch.MakeFile("zeros/z", 0);
    fs::create_symlink(scratch.Path() / "folder", scratch.Path() / "link");
    // A folder with nothing counted in it is entered all the same.
    const struct {
        fs::path Root;
        bool Entered;
    } cases[] = {{scratch.Path() / "missing", false}, {scratch.Path() / "file", false},
                 {scratch.Path() / "link", false},    {scratch.Path() / "link/", false},
                 {scratch.Path() / "zeros", true},    {fs::path(), false}};
    // Even with a trailing slash the link leaves the root not entered; only zeros, a real folder
    // with nothing counted, is entered.
    for (const auto& [root, entered] : cases) {
        SCOPED_TRACE(root);
        // Nothing counted means no key at all, not even for the folders above the root.
        EXPECT_TRUE(ScanToMap(root, 0).empty());
        TScanner scanner;
        scanner.Scan(root, 0);
        scanner.Wait();
        ASSERT_TRUE(scanner.ScanDone());
        EXPECT_EQ(scanner.RootNotEntered(), !entered);
    }
}

// The keys name each folder by its real path, as the deletion will need them: links on the way
// to the root and dot components are resolved the way the system resolves them.
TEST(ScannerTest, KeysAreRealPathsWhateverWayTheRootWasNamed) {
    ScratchFolder scratch;
    scratch.MakeFile("real/root/A/f", 5);
    scratch.MakeFolder("real/other/deep");
    fs::create_directory_symlink(scratch.Path() / "real", scratch.Path() / "via");
    fs::create_directory_symlink(scratch.Path() / "real/other/deep",
                                 scratch.Path() / "real/root/jump");
    const auto real = scratch.Path() / "real/root";
    const fs::path roots[] = {scratch.Path() / "via/root", scratch.Path() / "via/root/",
                              scratch.Path() / "real/root/A/..", scratch.Path() / "real/./root"};
    for (const auto& root : roots) {
        SCOPED_TRACE(root);
        TScanner scanner;
        scanner.Scan(root, 0);
        scanner.Wait();
        ASSERT_TRUE(scanner.ScanDone());
        // All four spellings must yield the resolved path real/root and identical keys.
        EXPECT_EQ(scanner.RootPath(), real);
        EXPECT_EQ(ToMap(scanner.FolderList()), ExpectedTable(real, {{"", 5}, {"A", 5}}));
    }
    // "jump/.." is the parent of the link's target, not the folder the link is in.
    TScanner scanner;
    scanner.Scan(real / "jump/..", 0);
    scanner.Wait();
    EXPECT_EQ(scanner.RootPath(), scratch.Path() / "real/other");
}

TEST(ScannerTest, WalksChainsDeeperAndLongerThanAnyPathAndKeysThem) {
    constexpr int kDepth = 10000;
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    // The chain lives in a tmpfs when one can be mounted, so its 10000 folders are made and
    // dropped in memory.
    const TMemoryFolder memory(root);
    // Side branches make the walk come back to ancestors whose descriptors it had to close.
    const TDeepChain chain(root, "d", kDepth, [](int fd, int level) {
        if (level == kDepth) {
            WriteFileAt(fd, "bottom", 5);
        }
        if (level % 1000 == 0) {
            ASSERT_EQ(::mkdirat(fd, "x", 0755), 0);
            const int side = ::openat(fd, "x", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            WriteFileAt(side, "f", 2);
            ::close(side);
        }
    });

    TScanner scanner;
    scanner.Scan(root, 0);
    scanner.Wait();
    ASSERT_TRUE(scanner.ScanDone());
    const auto& table = scanner.FolderList();
    const auto rootKey = platform::path_forms::NativeFolderKey(root);
    // Folders at or above level L hold the bottom file and every side branch from L down.
    const auto expectedAt = [](std::size_t level) {
        return std::int64_t{5} +
               2 * static_cast<std::int64_t>(kDepth / 1000 - (level + 999) / 1000 + 1);
    };
    std::size_t below = 0;
    table.ForEach([&](const TNativeString& key, std::int64_t bytes) {
        if (key.size() <= rootKey.size()) {
            return;
        }
        ++below;
        if (key.ends_with("/x")) {
            // Each level adds "/d", two characters, so a side key is the root key plus 2*level+2
            // characters, and this recovers the level.
            const auto level = (key.size() - rootKey.size() - 2) / 2;
            ASSERT_EQ(level % 1000, 0U) << level;
            ASSERT_EQ(bytes, 2) << level;
        } else {
            // A chain key is 2*level characters longer than the root key.
            ASSERT_EQ(bytes, expectedAt((key.size() - rootKey.size()) / 2)) << key.size();
        }
    });
    // 10000 chain folders plus 10 side folders lie below the root.
    EXPECT_EQ(below, std::size_t{kDepth + kDepth / 1000});
    TNativeString key = rootKey;
    for (int level = 1; level <= kDepth; ++level) {
        key += "/d";
        if (level == 1000 || level % 5000 == 0) {
            EXPECT_EQ(table.Find(key), expectedAt(static_cast<std::size_t>(level))) << level;
            EXPECT_EQ(table.Find(key + "/x"), 2) << level;
        }
    }
    // The deepest key is longer than PATH_MAX, so no single system call could take it as a path.
    EXPECT_GT(key.size(), std::size_t{PATH_MAX});
    // The root carries the bottom file and all ten side files: 5 + 20 = 25.
    EXPECT_EQ(table.Find(rootKey), 5 + 2 * (kDepth / 1000));
    // The table holds the root, the folders above it and every folder below it, and no other keys.
    EXPECT_EQ(table.size(), ExpectedTable(root, {{"", 0}}).size() + kDepth + kDepth / 1000);
}

TEST(ScannerTest, OneProcessorAndTwoGiveTheSameTable) {
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    const TMemoryFolder memory(root);
    // 400 leaf folders are spread under 7 and then 31 parents, each with i%13 files of file*1000+i
    // bytes. With limit 1000, for i=5 the file f1 of 1005 bytes counts and f0 of 5 bytes does not.
    for (int i = 0; i < 400; ++i) {
        const auto folder = "root/" + std::to_string(i % 7) + "/" + std::to_string(i % 31) + "/" +
                            std::to_string(i);
        for (int file = 0; file < i % 13; ++file) {
            scratch.MakeFile(folder + "/f" + std::to_string(file),
                             static_cast<std::uintmax_t>(file * 1000 + i));
        }
        // Each leaf also gets an empty folder, which counts nothing.
        scratch.MakeFolder(folder + "/empty");
    }
    const auto withAllProcessors = ScanToMap(root, 1000);

    // The worker inherits the affinity of the thread that starts it.
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // The first processor the thread may use becomes the only one allowed.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const auto withOneProcessor = ScanToMap(root, 1000);
    ::sched_setaffinity(0, sizeof saved, &saved);

    // More than 400 keys shows the tree was really walked, rather than two equal empty tables
    // being compared.
    EXPECT_GT(withAllProcessors.size(), 400U);
    EXPECT_EQ(withOneProcessor, withAllProcessors);
}

// Turns the table into text, one key and total per line, so it can be returned from the isolated
// child as a string.
std::string TableText(const TTableMap& table) {
    std::string text;
    for (const auto& [key, bytes] : table) {
        text += key + " " + std::to_string(bytes) + "\n";
    }
    return text;
}

// Also where the system lacks openat2 (older kernels, sandboxes), and then each newer way of
// telling a mount point.
TEST(ScannerTest, EntersNoMountPointEvenOfTheSameFileSystem) {
    // Each pass builds a fresh tree and scans it in an isolated child with its own mounts, with
    // MountCallsMissing removing 0 to 3 calls.
    for (int missing = 0; missing <= 3; ++missing) {
        SCOPED_TRACE("system calls missing: " + std::to_string(missing));
        ScratchFolder scratch;
        const auto root = scratch.MakeFolder("root");
        scratch.MakeFile("root/own", 1);
        scratch.MakeFile("root/A/f", 4);
        const auto mounted = scratch.MakeFolder("root/mounted");
        const auto bound = scratch.MakeFolder("root/bound");
        const auto boundParent = scratch.MakeFolder("root/A/up");

        TChildLimits limits;
        limits.OwnMounts = true;
        limits.MissingCalls = MountCallsMissing(missing);
        std::string whyNot;
        const auto seen = RunIsolated(
            limits,
            [&]() -> std::string {
                // Three mounts lie below the root: a tmpfs, a bind of root/A onto bound on the
                // same file system, and a bind of the root itself onto A/up, which would loop if
                // entered.
                if (::mount("korvane-test", mounted.c_str(), "tmpfs", 0, "size=1m") != 0 ||
                    ::mount((root / "A").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                    ::mount(root.c_str(), boundParent.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                    return "mount failed";
                }
                std::ofstream(mounted / "inside") << std::string(50, 'x');
                return TableText(ScanToMap(root, 0));
            },
            whyNot);
        if (!seen) {
            KORVANE_SKIP_MISSING() << whyNot;
        }
        // The root total of 5 is own's 1 plus A/f's 4; the 50 bytes in the tmpfs and both binds
        // add nothing.
        EXPECT_EQ(*seen, TableText(ExpectedTable(root, {{"", 5}, {"A", 4}})));
    }
}

TEST(ScannerTest, UnreadableFolderContributesNothing) {
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    scratch.MakeFile("root/open/f", 3);
    scratch.MakeFile("root/closed/f", 4);
    scratch.MakeFile("root/unlistable/f", 5);
    fs::permissions(root / "closed", fs::perms::none);
    // Can be entered but not listed.
    fs::permissions(root / "unlistable",
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    const auto expected = ExpectedTable(root, {{"", 3}, {"open", 3}});
    // Without root privileges the permissions already apply, so the scan runs here directly.
    if (::geteuid() != 0) {
        EXPECT_EQ(ScanToMap(root, 0), expected);
        return;
    }
    // Root reads every folder: the scan runs in a child process as the unprivileged "nobody".
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group is dropped before the user, because once the root user is given up the process
        // can no longer change its group.
        if (::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0) {
            ::_exit(2);
        }
        TScanner scanner;
        scanner.Scan(root, 0);
        scanner.Wait();
        ::_exit(scanner.ScanDone() && ToMap(scanner.FolderList()) == expected ? 0 : 1);
    }
    int status = 0;
    // Waiting for this exact child and requiring a normal exit makes a crash in the child fail the
    // test.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong table, 2: cannot become nobody";
}

TEST(ScannerTest, StopLeavesTheScanUnfinishedAndAStopAfterTheEndChangesNothing) {
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    const TMemoryFolder memory(root);
    for (int i = 0; i < 1000; ++i) {
        scratch.MakeFile("root/" + std::to_string(i % 20) + "/" + std::to_string(i) + "/f", 1);
    }

    TScanner stopped;
    stopped.Scan(root, 0);
    // A Stop issued before Wait must leave ScanDone false.
    stopped.Stop();
    stopped.Wait();
    EXPECT_TRUE(stopped.Stopped());
    EXPECT_FALSE(stopped.ScanDone());

    TScanner finished;
    finished.Scan(root, 0);
    finished.Wait();
    // A Stop after Wait leaves a finished scan done with its full figures.
    finished.Stop();
    EXPECT_TRUE(finished.ScanDone());
    EXPECT_EQ(finished.FolderList().Find(platform::path_forms::NativeFolderKey(root)), 1000);
    EXPECT_EQ(finished.Progress().Files, 1000);
    // 1020 folders are 20 groups plus 1000 leaves, with the root not counted, and the 1000
    // one-byte files total 1000 bytes.
    EXPECT_EQ(finished.Progress().Folders, 1020);
}

// A rescan makes a result of its own: one handed out earlier still reads the old table.
TEST(ScannerTest, ARescanLeavesTheTableOfAnEarlierResultAsItWas) {
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    scratch.MakeFile("root/f", 10);
    const auto rootKey = platform::path_forms::NativeFolderKey(root);
    const auto scan = [&root] {
        auto scanner = std::make_shared<TScanner>();
        scanner->Scan(root, 0);
        scanner->Wait();
        // Each call makes its own scanner, so each result keeps its own table.
        return FinishedScanResult(1, root, std::move(scanner), nullptr);
    };

    const auto first = scan();
    scratch.MakeFile("root/g", 20);
    const auto second = scan();

    // The first result still reads 10 even though the tree now holds 30 bytes.
    EXPECT_EQ(first->Source().Scan->FolderSize(rootKey), 10);
    EXPECT_EQ(second->Source().Scan->FolderSize(rootKey), 30);
}

} // namespace
} // namespace korvane::testing

#endif
