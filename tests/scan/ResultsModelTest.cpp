/*
 * Builds real subfolders in a scratch folder alongside a map of their totals, and serves that map
 * to TResultsModel through a TLiveScanSource. Each test then calls SetScan, Collect, Uncollect or
 * OpenPath and checks what the model makes of the scan. The level is read as ranked slices of the
 * biggest subfolders plus a remainder, each with its colour. The tests also check the full
 * subfolder list, files above a limit, labels and paths, the bin of collected items, and crumbs
 * with used space. Keys are narrow strings joined with '/', and the file builds only where _WIN32
 * is not defined.
 */
#if !defined(_WIN32)

#include "scan/ResultsModel.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ScratchFolder;

// A scanned folder "top" in a scratch folder: real subfolders named s0, s1, ... and a table that
// holds their totals and the total of "top", which also counts `ownFiles` bytes of files in it.
class TScannedFolder {
public:
    // Own files are never created on disk; they only raise Top's total. With {50} and 10, s0 holds
    // 50 and top 60, leaving a 10-byte remainder.
    TScannedFolder(const std::vector<std::int64_t>& subfolders, std::int64_t ownFiles) {
        Top = FScratch.MakeFolder("top").native();
        std::int64_t total = ownFiles;
        for (std::size_t i = 0; i < subfolders.size(); ++i) {
            const auto key = Sub(i);
            fs::create_directory(key);
            // Each subfolder exists on disk and has a total; tests later remove folders or edit
            // Table to stand in for a rescan.
            Table[key] = subfolders[i];
            total += subfolders[i];
        }
        Table[Top] = total;
    }

    std::string Sub(std::size_t i) const { return Top + "/s" + std::to_string(i); }

    // The lambda captures this, so the folder must outlive every model given the source. The three
    // numbers are the drive's figures, which UsedSpace reads once DrivePath is the scan root.
    TResultsSource Source(std::int64_t limit = 0) {
        return {Top,
                std::make_shared<TLiveScanSource>(
                    [this](TNativeStringView key) -> std::optional<std::int64_t> {
                        // Table is read at lookup time, not copied, so edits are seen by lookups
                        // made after them; keys missing from it answer nullopt.
                        const auto it = Table.find(TNativeString(key));
                        return it == Table.end() ? std::nullopt : std::optional(it->second);
                    }),
                limit,
                "Data (/data)",
                "/data",
                1000,
                400,
                500};
    }

    ScratchFolder& Scratch() { return FScratch; }

    std::string Top;
    std::map<TNativeString, std::int64_t> Table;

private:
    ScratchFolder FScratch;
};

// The remainder slice has an empty key and is written negative, so {100, -9} reads as a 100-byte
// slice and a 9-byte remainder.
std::vector<std::int64_t> Values(const std::vector<TPathSize>& level) {
    std::vector<std::int64_t> values;
    for (const auto& entry : level) {
        values.push_back(entry.Key.empty() ? -entry.Value : entry.Value);
    }
    return values;
}

// Sizes from from down to to, both included: Ranked(12, 1) gives 12, 11, ..., 1.
std::vector<std::int64_t> Ranked(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> sizes;
    for (auto size = from; size >= to; --size) {
        sizes.push_back(size);
    }
    return sizes;
}

TEST(ResultsModelTest, LevelsTakeTheBiggestSubfoldersAndARemainderForTheRest) {
    struct TCase {
        const char* Name;
        std::vector<std::int64_t> Subfolders;
        std::int64_t OwnFiles;
        std::vector<std::size_t> Collected;
        // Slice values in order; the remainder is written negative.
        std::vector<std::int64_t> Level;
    };
    // In 'ranked twelve', the four biggest (42) are always taken, and 8 > 42/6 adds a fifth. 7 is
    // not above 50/6, so it joins 6 to 1 in a remainder of 28. In the second case, 35 > 160/6 and
    // 34 > 195/6, and 33 would be a seventh, so it joins the 100 bytes of files as 133.
    const TCase cases[] = {
        {"four always, the small ones in the remainder",
         {100, 50, 30, 20, 5, 4},
         0,
         {},
         {100, 50, 30, 20, -9}},
        {"fifth and sixth above a sixth, remainder of files",
         {40, 40, 40, 40, 35, 34, 33},
         100,
         {},
         {40, 40, 40, 40, 35, 34, -133}},
        {"sixth not above a sixth of what was taken",
         {40, 40, 40, 40, 30, 30},
         0,
         {},
         {40, 40, 40, 40, 30, -30}},
        {"a folder just under the threshold, nothing else left",
         {500, 200, 150, 100, 30},
         0,
         {},
         {500, 200, 150, 100, -30}},
        {"ranked twelve", Ranked(12, 1), 0, {}, {12, 11, 10, 9, 8, -28}},
        {"a remainder of one sixth", {50}, 10, {}, {50, -10}},
        {"a remainder of one byte", {99}, 1, {}, {99, -1}},
        {"only files: no slices", {}, 70, {}, {}},
        {"files below the limit count nowhere", {100, 50, 30, 20}, 0, {}, {100, 50, 30, 20}},
        {"a collected subfolder goes to the remainder",
         {100, 50, 30, 20},
         40,
         {2},
         {100, 50, 20, -70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScannedFolder folder(c.Subfolders, c.OwnFiles);
        TResultsModel model;
        model.SetScan(folder.Source());
        // Collected subfolders are not sliced; their bytes move to the remainder, so in the last
        // case 30 and 40 give 70.
        for (const auto index : c.Collected) {
            model.Collect({folder.Sub(index), c.Subfolders[index]}, true);
        }
        EXPECT_EQ(Values(model.CurrentLevel()), c.Level);
        EXPECT_FALSE(model.CurrentFolderUnreadable());
        // Slices and remainder together add up to top's total, whatever was collected.
        if (!c.Level.empty()) {
            std::int64_t sum = 0;
            for (const auto& slice : model.CurrentLevel()) {
                sum += slice.Value;
            }
            EXPECT_EQ(sum, folder.Table[folder.Top]);
        }
    }
}

// Every subfolder is listed, those of the slices first; the remainder names what it holds.
TEST(ResultsModelTest, EverySubfolderIsListedAndTheRemainderCountsWhatItHolds) {
    struct TCase {
        const char* Name;
        std::vector<std::int64_t> Subfolders;
        std::vector<std::size_t> Collected;
        std::size_t Sliced;
        std::size_t HiddenFolders;
        std::size_t InBin;
    };
    // In 'fifty', 46 > 194/6 and 45 > 240/6 give six slices and leave 44 hidden. In 'two
    // collected', 12 and 1 leave, 11 to 2 give five slices and five hidden, and InBin counts the
    // two collected.
    const TCase cases[] = {
        {"ranked twelve", Ranked(12, 1), {}, 5, 7, 0},
        {"fifty", Ranked(50, 1), {}, 6, 44, 0},
        {"two collected", Ranked(12, 1), {0, 11}, 5, 5, 2},
        {"none", {}, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScannedFolder folder(c.Subfolders, 0);
        TResultsModel model;
        model.SetScan(folder.Source());
        for (const auto index : c.Collected) {
            model.Collect({folder.Sub(index), c.Subfolders[index]}, true);
        }
        const auto& listed = model.Subfolders();
        // Collected subfolders leave the list; the rest are sorted largest first, with the sliced
        // ones leading in the level's order.
        ASSERT_EQ(listed.size(), c.Subfolders.size() - c.Collected.size());
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(),
                                   [](const auto& a, const auto& b) { return a.Value > b.Value; }));
        EXPECT_EQ(model.SlicedFolders(), c.Sliced);
        for (std::size_t i = 0; i < c.Sliced; ++i) {
            EXPECT_EQ(listed[i].Key, model.CurrentLevel()[i].Key);
        }
        const auto contents = model.RemainderContents();
        EXPECT_EQ(contents.Folders, c.HiddenFolders);
        // No own files exist on disk here, so the remainder holds none.
        EXPECT_EQ(contents.Files, 0u);
        EXPECT_EQ(contents.InBin, c.InBin);
    }
}

TEST(ResultsModelTest, FoldersMadeOrDeletedSinceTheScanFollowTheDisk) {
    TScannedFolder folder({100, 50}, 0);
    // After the scan, s1 is removed and 'new' is made with no total: only s0 stays a slice, and
    // the 50 bytes left of top's 150 form the remainder.
    fs::remove(folder.Sub(1));
    fs::create_directory(folder.Top + "/new");
    TResultsModel model;
    model.SetScan(folder.Source());
    ASSERT_EQ(model.CurrentLevel().size(), 2u);
    EXPECT_EQ(model.CurrentLevel()[0].Key, folder.Sub(0));
    EXPECT_EQ(Values(model.CurrentLevel()), (std::vector<std::int64_t>{100, -50}));
}

TEST(ResultsModelTest, AFolderKeepsTheColourItFirstGot) {
    TScannedFolder folder({100, 90, 80}, 0);
    TResultsModel model;
    model.SetScan(folder.Source());
    // The three slices take the first three colours in size order.
    EXPECT_EQ(model.LevelColors(),
              (std::vector<std::uint32_t>{0xFF7799D6, 0xFFFFCF68, 0xFFFF7F47}));

    // With s0 and s1 collected, s2 leads the level but keeps its third colour, and the remainder
    // takes SmallerObjectsColor.
    model.Collect({folder.Sub(0), 100}, true);
    model.Collect({folder.Sub(1), 90}, true);
    EXPECT_EQ(model.CurrentLevel().front().Key, folder.Sub(2));
    EXPECT_EQ(model.LevelColors().front(), 0xFFFF7F47u);
    EXPECT_EQ(model.LevelColors().back(), TResultsModel::SmallerObjectsColor);
}

TEST(ResultsModelTest, ANewFolderTakesAColourNoSliceShownHas) {
    constexpr std::uint32_t c[] = {0xFF7799D6, 0xFFFFCF68, 0xFFFF7F47, 0xFF81CADB,
                                   0xFF5E739E, 0xFF50AE96, 0xFFE63B41};
    constexpr auto rest = TResultsModel::SmallerObjectsColor;
    // A step collects subfolder Bin - 1 when Bin is positive and takes subfolder -Bin - 1 back
    // out of the bin when it is negative; or it rescans with new totals (0: gone).
    struct TStep {
        int Bin = 0;
        std::map<std::size_t, std::int64_t> Rescan;
    };
    struct TCase {
        const char* Name;
        std::vector<std::int64_t> Subfolders;
        std::vector<TStep> Steps;
        std::vector<std::uint32_t> Colors;
    };
    // Case one: collecting 90 lifts 10 into the four always shown, and it gets c[4] rather than
    // 90's freed c[1]. Case three: 70 is collected (10 gets c[4]), then 100; taking 70 back gives
    // it c[3] again.
    const TCase cases[] = {
        {"a folder that comes up after a collect",
         {100, 90, 80, 70, 10},
         {{2, {}}},
         {c[0], c[2], c[3], c[4], rest}},
        {"two folders new after a rescan",
         {100, 90, 80, 70, 10, 10},
         {{0, {{0, 0}, {1, 0}, {4, 60}, {5, 50}}}},
         {c[2], c[3], c[4], c[5], rest}},
        {"a folder back from the bin beside the one that came up meanwhile",
         {100, 90, 80, 70, 10},
         {{4, {}}, {1, {}}, {-4, {}}},
         {c[1], c[2], c[3], c[4], rest}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        TScannedFolder folder(testCase.Subfolders, 0);
        TResultsModel model;
        model.SetScan(folder.Source());
        for (const auto& step : testCase.Steps) {
            // A rescan edits Table, where a size of 0 removes the subfolder, and calls SetScan
            // again; top's own total is left unchanged.
            if (!step.Rescan.empty()) {
                for (const auto& [index, size] : step.Rescan) {
                    if (size == 0) {
                        folder.Table.erase(folder.Sub(index));
                    } else {
                        folder.Table[folder.Sub(index)] = size;
                    }
                }
                model.SetScan(folder.Source());
            } else if (step.Bin > 0) {
                // Bin counts from 1: Bin 2 collects s1, and Bin -4 takes s3 back.
                const auto index = static_cast<std::size_t>(step.Bin - 1);
                model.Collect({folder.Sub(index), testCase.Subfolders[index]}, true);
            } else {
                model.Uncollect(folder.Sub(static_cast<std::size_t>(-step.Bin - 1)));
            }
        }
        EXPECT_EQ(model.LevelColors(), testCase.Colors);
    }
}

TEST(ResultsModelTest, SliceLabelsAreShortenedAbove24Characters) {
    // The label is the last name: 24 characters stay whole, 25 become 21 plus '...'. Characters
    // are counted, not bytes, so the two-byte é counts once. The byte 0xFF, not valid UTF-8, shows
    // as U+FFFD.
    const std::pair<std::string, std::string> cases[] = {
        {"/x/" + std::string(24, 'a'), std::string(24, 'a')},
        {"/x/" + std::string(25, 'a'), std::string(21, 'a') + "..."},
        {"/x/" + std::string(25, 'a') + "/", std::string(21, 'a') + "..."},
        {"/x/" + std::string(12, 'e') + std::string(13, 'e').replace(0, 1, "\xC3\xA9"),
         std::string(12, 'e') + "\xC3\xA9" + std::string(8, 'e') + "..."},
        {"/x/bad\xFFname", "bad\xEF\xBF\xBDname"},
    };
    for (const auto& [key, label] : cases) {
        EXPECT_EQ(TResultsModel::SliceLabel(key), label) << key;
    }
    // ItemName gives the whole last name, without shortening.
    EXPECT_EQ(TResultsModel::ItemName("/x/" + std::string(25, 'a')), std::string(25, 'a'));
}

TEST(ResultsModelTest, ItemPathsAreWholeWithoutTrailingDelimiter) {
    // The trailing delimiter is dropped except on '/' itself; invalid bytes are replaced as in
    // labels.
    const std::pair<std::string, std::string> cases[] = {
        {"/x/folder/", "/x/folder"},
        {"/x/file.bin", "/x/file.bin"},
        {"/", "/"},
        {"/x/bad\xFFname/", "/x/bad\xEF\xBF\xBDname"},
    };
    for (const auto& [path, shown] : cases) {
        EXPECT_EQ(TResultsModel::ItemPath(path), shown) << path;
    }
}

TEST(ResultsModelTest, FilesAboveTheLimitLargestFirstWithoutCollectedOnes) {
    TScannedFolder folder({}, 0);
    // With a limit of 100, at-limit is not above it and stays out, and 'taken' is collected below,
    // so neither is listed.
    for (const auto& [name, size] : std::vector<std::pair<std::string, int>>{{"at-limit", 100},
                                                                             {"f1", 101},
                                                                             {"f2", 500},
                                                                             {"f3", 300},
                                                                             {"f4", 200},
                                                                             {"f5", 400},
                                                                             {"f6", 600},
                                                                             {"taken", 700}}) {
        folder.Scratch().MakeFile("top/" + name, size);
    }
    // The expected list has no 'link', so a link to f6 is not listed beside it.
    fs::create_symlink(folder.Top + "/f6", folder.Top + "/link");
    TResultsModel model;
    model.SetScan(folder.Source(100));
    model.Collect({folder.Top + "/taken", 700}, false);

    std::vector<std::string> names;
    for (const auto& file : model.Files()) {
        names.push_back(TResultsModel::ItemName(file.Key));
        // File keys are full paths directly under top.
        EXPECT_EQ(file.Key, folder.Top + "/" + names.back());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"f6", "f2", "f5", "f3", "f4", "f1"}));
}

TEST(ResultsModelTest, TheBinIsSortedAndComparesPathsWithoutTrailingDelimiter) {
    TScannedFolder folder({10, 30, 20}, 0);
    TResultsModel model;
    model.SetScan(folder.Source());
    model.Collect({folder.Sub(0), 10}, true);
    // s1 is collected with a trailing delimiter and found again without one.
    model.Collect({folder.Sub(1) + "/", 30}, true);
    model.Collect({folder.Sub(2), 20}, true);

    EXPECT_EQ(model.GetCollectedSize(), 60);
    // The bin is sorted largest first.
    EXPECT_EQ(model.Bin().front().Size, 30);
    EXPECT_EQ(model.Bin().back().Size, 10);
    EXPECT_TRUE(model.IsCollected(folder.Sub(1)));
    EXPECT_TRUE(model.IsCollected(folder.Sub(0) + "/"));
    // IsCollected matches the item itself, not things inside a collected folder.
    EXPECT_FALSE(model.IsCollected(folder.Sub(0) + "/inner"));

    // Taking s1 back leaves 30 collected; the level shows s1's 30 as a slice and s0 plus s2 as a
    // remainder of 30.
    model.Uncollect(folder.Sub(1));
    EXPECT_EQ(model.GetCollectedSize(), 30);
    EXPECT_EQ(Values(model.CurrentLevel()), (std::vector<std::int64_t>{30, -30}));
}

// A folder in the bin stands for everything in it: its items already in the bin leave when it comes
// in, and an item inside it is not taken, so that nothing is counted twice.
TEST(ResultsModelTest, TheBinNeverHoldsAnItemAndAFolderAroundIt) {
    struct TCollect {
        std::string Path;
        std::int64_t Size;
        bool IsFolder;
    };
    struct TCase {
        const char* Name;
        std::vector<TCollect> Steps;
        std::vector<std::string> Bin;
        std::int64_t Total;
    };
    // Paths are relative to top; a folder collected with a trailing delimiter stays in the bin as
    // typed.
    const std::vector<TCase> cases{
        {"a file, then its folder", {{"s0/f", 5, false}, {"s0", 10, true}}, {"s0"}, 10},
        {"a subfolder and a deeper file, then their folder",
         {{"s0/deep", 4, true}, {"s0/deep/f", 1, false}, {"s0/g", 3, false}, {"s0/", 10, true}},
         {"s0/"},
         10},
        {"a folder, then a file in it", {{"s0", 10, true}, {"s0/f", 5, false}}, {"s0"}, 10},
        {"a folder, then a deeper folder in it",
         {{"s0", 10, true}, {"s0/deep/er", 2, true}},
         {"s0"},
         10},
        {"a file beside the folder stays",
         {{"s1/f", 3, false}, {"s0", 10, true}},
         {"s0", "s1/f"},
         13},
        {"a name that only starts like the folder's is not in it",
         {{"s0", 10, true}, {"s0x/f", 2, false}},
         {"s0", "s0x/f"},
         12},
    };
    for (const auto& c : cases) {
        // Each case starts a fresh model over s0 of 10 and s1 of 20, and reads the bin's paths
        // back relative to top.
        TScannedFolder folder({10, 20}, 0);
        TResultsModel model;
        model.SetScan(folder.Source());
        for (const auto& step : c.Steps) {
            model.Collect({folder.Top + "/" + step.Path, step.Size}, step.IsFolder);
        }
        std::vector<std::string> bin;
        for (const auto& item : model.Bin()) {
            bin.push_back(item.Path.substr(folder.Top.size() + 1));
        }
        EXPECT_EQ(bin, c.Bin) << c.Name;
        EXPECT_EQ(model.GetCollectedSize(), c.Total) << c.Name;
    }
}

// Only items below the scan's root enter the bin: the root itself, a path beside it that shares
// its name's start, one that climbs out through "..", and one from elsewhere stay out.
TEST(ResultsModelTest, TheBinTakesOnlyItemsBelowTheScanRoot) {
    TScannedFolder folder({10}, 0);
    TResultsModel model;
    model.SetScan(folder.Source());
    // Each refused path must leave the bin empty, whether it is the root, a sibling sharing its
    // prefix, a climb out through '..', or a path elsewhere.
    for (const std::string& outside :
         {folder.Top, folder.Top + "/", folder.Top + "-other/x", folder.Sub(0) + "/../../x",
          std::string("/etc/passwd"), std::string("relative/x")}) {
        model.Collect({outside, 1}, true);
        EXPECT_TRUE(model.Bin().empty()) << outside;
    }
    // A real subfolder does enter, so the refusals above are not a bin that takes nothing.
    model.Collect({folder.Sub(0), 10}, true);
    EXPECT_EQ(model.Bin().size(), 1u);
}

TEST(ResultsModelTest, NavigationGivesCrumbsAndFigures) {
    TScannedFolder folder({100}, 0);
    fs::create_directories(folder.Sub(0) + "/deep");
    folder.Table[folder.Sub(0) + "/deep"] = 60;
    TResultsModel model;
    auto source = folder.Source();
    model.SetScan(source);
    // At the scan root there are no crumbs, and the root is named by its last component.
    EXPECT_TRUE(model.Crumbs().empty());
    EXPECT_EQ(model.RootCaption(), "top");
    EXPECT_EQ(model.FolderLabel(), "top");
    EXPECT_EQ(model.UsedSpace(), 100);

    // Opening s0/deep gives one crumb per level below the root, each pointing at its folder with a
    // trailing delimiter; used space is that folder's total, 60.
    model.OpenPath(folder.Sub(0) + "/deep/");
    ASSERT_EQ(model.Crumbs().size(), 2u);
    EXPECT_EQ(model.Crumbs()[0].Text, "s0");
    EXPECT_EQ(model.Crumbs()[0].Target, folder.Top + "/s0/");
    EXPECT_EQ(model.Crumbs()[1].Target, folder.Top + "/s0/deep/");
    EXPECT_EQ(model.FolderLabel(), "deep");
    EXPECT_EQ(model.UsedSpace(), 60);

    // Opening the first crumb drops the crumbs below it.
    model.OpenPath(model.Crumbs()[0].Target);
    EXPECT_EQ(model.Crumbs().size(), 1u);

    // With the drive path equal to the scan root, the root takes the drive's caption, and used
    // space comes from the drive's figures instead of the table.
    source.DrivePath = folder.Top;
    model.SetScan(source);
    EXPECT_EQ(model.RootCaption(), "Data (/data)");
    EXPECT_EQ(model.FolderLabel(), "Data (/data)");
    // The drive's own figure: of 1,000 bytes, 400 are free and 100 reserved.
    EXPECT_EQ(model.UsedSpace(), 500);
}

TEST(ResultsModelTest, AFolderGoneSinceTheScanShowsEmpty) {
    TScannedFolder folder({100, 50}, 0);
    TResultsModel model;
    model.SetScan(folder.Source());
    // The whole tree is removed after SetScan, so opening it finds nothing on disk.
    fs::remove_all(folder.Top);
    model.OpenPath(folder.Top);
    EXPECT_TRUE(model.CurrentLevel().empty());
    EXPECT_TRUE(model.Files().empty());
    EXPECT_TRUE(model.CurrentFolderUnreadable());
}

} // namespace
} // namespace korvane

#endif
