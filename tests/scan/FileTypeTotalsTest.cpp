// The find-based count and the links are POSIX's.
#ifndef _WIN32

#include "scan/FileTypeTotals.h"

#include "app/cli/ScanCommand.h"
#include "scan/Scanner.h"
#include "support/CommandRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

using TTable = std::map<std::string, std::pair<std::int64_t, std::int64_t>>; // bytes, files

// The table from `find`: each regular file's name, length, 512-byte blocks, inode and links, the
// extension by the standard library's rule.
TTable FindCount(const fs::path& root, platform::TFileCounting counting) {
    // The command lists every regular file on the root's own file system (-xdev) as name, apparent
    // length, 512-byte blocks, inode and link count, separated by tabs. Links are not of type f
    // and are not followed, so link.jpg is not counted and loop is not entered.
    const std::string command =
        "find '" + root.string() + "' -xdev -type f -printf '%f\\t%s\\t%b\\t%i\\t%n\\n'";
    // pclose is the deleter, so the pipe is closed on every return; if popen fails the pointer is
    // null, the loop never runs and the table comes back empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    TTable table;
    std::set<std::string> linkedSeen;
    std::array<char, 4096> line{};
    while (pipe && std::fgets(line.data(), line.size(), pipe.get()) != nullptr) {
        std::istringstream fields(line.data());
        std::string name, inode;
        std::int64_t length = 0, blocks = 0, links = 0;
        // The name is read up to the first tab, so names holding spaces stay whole; the numeric
        // fields follow, and the inode is kept as text only to serve as a set key.
        std::getline(fields, name, '\t');
        fields >> length >> blocks >> inode >> links;
        const bool allocated = counting.Measure == platform::TSizeMeasure::Allocated;
        const auto bytes = allocated ? blocks * 512 : length;
        // Files at or under the limit are dropped, so with limit 0 empty.txt is left out. By
        // allocated size, a file with several names counts only under the first name find prints,
        // because a repeated inode fails to insert; by length, every name counts, so notes.txt and
        // notes2.txt give txt 8194 bytes in 2 files.
        if (bytes <= counting.Limit ||
            (allocated && links > 1 && !linkedSeen.insert(inode).second)) {
            continue;
        }
        // std::filesystem's rule gives ".gz" for archive.tar.gz, nothing for .profile and README,
        // and "." for "ends."; the next line strips the dot and maps the lone "." to no extension.
        auto extension = fs::path(name).extension().string();
        extension = extension.size() > 1 ? extension.substr(1) : "";
        table[extension].first += bytes;
        table[extension].second += 1;
    }
    return table;
}

// Reshapes the rows like FindCount's table and checks that they add up to the table's total.
TTable Counted(const TFileTypeTotals& totals) {
    TTable table;
    std::int64_t bytes = 0;
    for (const auto& row : totals.Rows) {
        table[row.Extension] = {row.Bytes, row.Files};
        bytes += row.Bytes;
    }
    EXPECT_EQ(bytes, totals.Bytes);
    return table;
}

// Ten regular file names, of which notes2.txt is a second name of notes.txt, plus a link to a file
// and a link back up to the tree that a walk must not enter. By length the files sum to 392325
// bytes.
void MakeTree(ScratchFolder& scratch) {
    scratch.MakeFile("tree/photo.jpg", 300000);
    scratch.MakeFile("tree/a/photo2.JPG", 5000);
    scratch.MakeFile("tree/a/b/c.jpg", 1);
    scratch.MakeFile("tree/a/archive.tar.gz", 70000);
    scratch.MakeFile("tree/.profile", 120);
    scratch.MakeFile("tree/a/README", 9000);
    scratch.MakeFile("tree/a/ends.", 10);
    scratch.MakeFile("tree/empty.txt", 0);
    scratch.MakeFile("tree/b/notes.txt", 4097);
    fs::create_hard_link(scratch.Path() / "tree/b/notes.txt", scratch.Path() / "tree/a/notes2.txt");
    fs::create_symlink("photo.jpg", scratch.Path() / "tree/link.jpg");
    fs::create_symlink("../tree", scratch.Path() / "tree/a/loop");
}

TEST(FileTypeTotalsTest, TableEqualsAFindCountInBothMeasures) {
    ScratchFolder scratch;
    MakeTree(scratch);
    const auto root = scratch.Path() / "tree";
    const std::atomic<bool> stop{false};
    for (const auto measure : {platform::TSizeMeasure::Length, platform::TSizeMeasure::Allocated}) {
        for (const std::int64_t limit : {0, 4096}) {
            SCOPED_TRACE(
                std::string(measure == platform::TSizeMeasure::Length ? "length" : "allocated") +
                ", limit " + std::to_string(limit));
            const platform::TFileCounting counting{limit, measure};
            // Every pair of measure and limit must match find's table row for row.
            const auto totals = CountFileTypes(root, counting, stop);
            EXPECT_FALSE(totals.RootNotEntered);
            EXPECT_EQ(Counted(totals), FindCount(root, counting));
            // Rows must come biggest first; equal sizes may come in any order.
            for (std::size_t index = 1; index < totals.Rows.size(); ++index) {
                EXPECT_GE(totals.Rows[index - 1].Bytes, totals.Rows[index].Bytes);
            }
        }
    }
}

// The scan's own tables, for its root and for every folder when each keeps one: those of a count
// of the folder, and of `find`. By allocated size a file linked across folders counts once in the
// whole scan, where the walk meets it first, as in the folder sizes: a count of a folder below
// may meet it first there, and find may meet its names in another order.
TEST(FileTypeTotalsTest, ScanTotalsTypesAsTheCountAndFindDoForEachFolderItKeeps) {
    ScratchFolder scratch;
    MakeTree(scratch);
    // Files with data, which count by allocated size too.
    const auto root = fs::canonical(scratch.Path() / "tree");
    for (const auto& [name, size] : {std::pair<const char*, std::size_t>{"a/data.bin", 20000},
                                     {"a/b/data.txt", 9000},
                                     {"b/log.txt", 5000}}) {
        std::ofstream(root / name, std::ios::binary) << std::string(size, 'd');
    }
    const std::atomic<bool> stop{false};
    const auto check = [&](bool linksAcross) {
        for (const auto measure :
             {platform::TSizeMeasure::Length, platform::TSizeMeasure::Allocated}) {
            for (const std::int64_t limit : {0, 4096}) {
                SCOPED_TRACE(std::string(measure == platform::TSizeMeasure::Length ? "length"
                                                                                   : "allocated") +
                             ", limit " + std::to_string(limit));
                // A threshold of 1 keeps a table for as many folders as possible, so that the loop
                // below has at least three to compare.
                TScanner scanner;
                scanner.KeepFolderTypesFrom(1);
                scanner.Scan(root, limit, measure);
                scanner.Wait();
                ASSERT_TRUE(scanner.ScanDone());
                std::size_t folders = 0;
                scanner.FolderList().ForEach([&](const TNativeString& key, std::int64_t bytes) {
                    // The folder list also holds keys above the root; a path relative to the root
                    // that starts with ".." marks one of them, and it is skipped.
                    if (!fs::path(key).lexically_relative(root).native().starts_with("..")) {
                        SCOPED_TRACE(key);
                        ++folders;
                        const auto types = scanner.FileTypes(key);
                        ASSERT_TRUE(types);
                        // Each kept table's total must equal that folder's size in the folder
                        // list.
                        EXPECT_EQ(types->Bytes, bytes);
                        const platform::TFileCounting counting{limit, measure};
                        // Once a file is linked across folders, a fresh count of a folder below
                        // the root may meet that file first and count it there, so only the root's
                        // table is compared with a count.
                        if (!linksAcross || key == root.native()) {
                            EXPECT_EQ(Counted(*types),
                                      Counted(CountFileTypes(key, counting, stop)));
                        }
                        // find may list the names of a linked file in another order, so its table
                        // is compared only while no file has names in two folders.
                        if (!linksAcross) {
                            EXPECT_EQ(Counted(*types), FindCount(key, counting));
                        }
                    }
                });
                EXPECT_GE(folders, 3U);
            }
        }
    };
    check(false);
    // A linked file counts by allocated size as the type of the name the walk meets first.
    fs::create_hard_link(root / "a/data.bin", root / "a/b/copy.png");
    fs::create_hard_link(root / "b/log.txt", root / "a/log.zip");
    check(true);
}

TEST(FileTypeTotalsTest, ScanKeepsTheRootsTableAndThoseOfFoldersWithManyFiles) {
    ScratchFolder scratch;
    MakeTree(scratch);
    // Thirty files of 10 bytes, alternating .log and .dat, give 15 files and 150 bytes each. The
    // root then counts 9 + 30 = 39 files, since empty.txt is dropped at limit 0.
    for (int i = 0; i < 30; ++i) {
        scratch.MakeFile("tree/many/f" + std::to_string(i) + (i % 2 == 0 ? ".log" : ".dat"), 10);
    }
    scratch.MakeFolder("empty");
    const auto root = fs::canonical(scratch.Path() / "tree");
    TScanner scanner;
    scanner.KeepFolderTypesFrom(30);
    scanner.Scan(root, 0, platform::TSizeMeasure::Length);
    scanner.Wait();
    ASSERT_TRUE(scanner.ScanDone());
    const auto key = [&](const char* below) { return (root / below).native(); };
    ASSERT_TRUE(scanner.FileTypes(root.native()));
    EXPECT_EQ(scanner.FileTypes(root.native())->Files, 39);
    ASSERT_TRUE(scanner.FileTypes(key("many")));
    EXPECT_EQ(Counted(*scanner.FileTypes(key("many"))),
              (TTable{{"dat", {150, 15}}, {"log", {150, 15}}}));
    // Too few files below them, or above the root.
    EXPECT_FALSE(scanner.FileTypes(key("a")));
    // The root's parent is in the folder list but keeps no table.
    EXPECT_FALSE(scanner.FileTypes(root.parent_path().native()));

    // A root without a counted file has a table without rows.
    TScanner empty;
    // A scan of an empty folder still yields a table for its root.
    empty.Scan(fs::canonical(scratch.Path() / "empty"), 0, platform::TSizeMeasure::Length);
    empty.Wait();
    ASSERT_TRUE(empty.ScanDone());
    const auto none = empty.FileTypes(fs::canonical(scratch.Path() / "empty").native());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->Rows.empty());
}

TEST(FileTypeTotalsTest, RowsKeepTheirBiggestFilesWithFullPaths) {
    ScratchFolder scratch;
    MakeTree(scratch);
    scratch.MakeFile("tree/a/b/big.jpg", 400000);
    const auto root = fs::canonical(scratch.Path() / "tree");
    const std::atomic<bool> stop{false};
    // The last argument keeps the two biggest files of each row: the jpg row has big.jpg,
    // photo.jpg and c.jpg, so c.jpg is not kept.
    const auto totals = CountFileTypes(root, {0, platform::TSizeMeasure::Length}, stop, 2);
    std::map<std::string, std::vector<std::pair<std::string, std::int64_t>>> kept;
    for (const auto& row : totals.Rows) {
        for (const auto& file : row.Biggest) {
            // Keys are full paths; they are made relative to the root here only so they can be
            // compared.
            kept[row.Extension].emplace_back(fs::path(file.Key).lexically_relative(root),
                                             file.Value);
        }
    }
    // Two of the three ".jpg" files, the biggest first; ".JPG" is a type of its own on Linux.
    EXPECT_EQ(kept["jpg"], (std::vector<std::pair<std::string, std::int64_t>>{
                               {"a/b/big.jpg", 400000}, {"photo.jpg", 300000}}));
    EXPECT_EQ(kept["JPG"],
              (std::vector<std::pair<std::string, std::int64_t>>{{"a/photo2.JPG", 5000}}));
    // The row without an extension holds README, .profile and "ends."; the two biggest are kept.
    EXPECT_EQ(kept[""], (std::vector<std::pair<std::string, std::int64_t>>{{"a/README", 9000},
                                                                           {".profile", 120}}));
    // Asked for none, the rows keep none.
    for (const auto& row : CountFileTypes(root, {0, platform::TSizeMeasure::Length}, stop).Rows) {
        EXPECT_TRUE(row.Biggest.empty());
    }
}

TEST(FileTypeTotalsTest, ExtensionIsWhatFollowsTheLastDotInsideTheName) {
    // A dot that opens the name does not start an extension, and neither does a trailing dot:
    // ".profile" and "ends." give nothing, while "a..b" gives "b".
    const std::pair<const char*, const char*> cases[] = {
        {"a.tar.gz", "gz"}, {".profile", ""}, {"README", ""}, {"ends.", ""},
        {"x.JPG", "JPG"},   {"..", ""},       {"a..b", "b"},
    };
    for (const auto& [name, extension] : cases) {
        EXPECT_EQ(FileTypeOf(name), extension) << name;
    }
}

TEST(FileTypeTotalsTest, ScanCommandPrintsTheTable) {
    ScratchFolder scratch;
    MakeTree(scratch);
    const auto root = (scratch.Path() / "tree").string();
    // Runs the command with its output and error streams captured, returning the exit code and
    // both texts.
    const auto run = [](std::vector<std::string_view> args) {
        return RunCapturing(
            [&](std::FILE* out, std::FILE* err) { return cli::RunScanCommand(args, out, err); });
    };
    // Limit 0 by length gives the 9 files with data: jpg has photo.jpg and c.jpg (300001), and the
    // row without an extension has .profile, README and "ends." (9130).
    const auto json = run({"--types", "--apparent-size", "--json", "--min-size-step", "0", root});
    EXPECT_EQ(json.Code, 0) << json.Err;
    EXPECT_EQ(json.Out, "{\"root\": \"" + root +
                            "\", \"limit\": 0, \"measure\": \"length\", \"bytes\": 392325, "
                            "\"files\": 9, \"types\": [\n"
                            "  {\"extension\": \"jpg\", \"bytes\": 300001, \"files\": 2},\n"
                            "  {\"extension\": \"gz\", \"bytes\": 70000, \"files\": 1},\n"
                            "  {\"extension\": \"\", \"bytes\": 9130, \"files\": 3},\n"
                            "  {\"extension\": \"txt\", \"bytes\": 8194, \"files\": 2},\n"
                            "  {\"extension\": \"JPG\", \"bytes\": 5000, \"files\": 1}]}\n");
    const auto lines = run({"--types", "--apparent-size", root});
    EXPECT_EQ(lines.Code, 0) << lines.Err;
    EXPECT_NE(lines.Out.find("292 KB   76.5 %  2 files  .jpg\n"), std::string::npos) << lines.Out;
    EXPECT_NE(lines.Out.find("(no extension)\n"), std::string::npos) << lines.Out;
    // --types cannot be combined with --open or --export; each such call exits with code 2.
    for (const auto& refused : {std::vector<std::string_view>{"--types", "--open", "a", root},
                                std::vector<std::string_view>{"--types", "--export", "-", root}}) {
        EXPECT_EQ(run(refused).Code, 2);
    }
}

} // namespace
} // namespace korvane::testing

#endif
