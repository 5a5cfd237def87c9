/*
 * Covers a table of folder values built as a tree: Add hangs a named node under a parent (kNoNode
 * for the top one) and returns its handle, SetValue stores a value, RemoveLast drops the node just
 * added, and Seal comes before lookups. Find then matches only whole paths joined from the names,
 * and ForEach yields parents before their children.
 */
#include "scan/FolderSizeTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane {
namespace {

TEST(FolderSizeTableTest, FindsExactKeysOnlyAndListsParentsFirst) {
    TFolderSizeTable table;
    const auto top = table.Add(TFolderSizeTable::kNoNode, "/");
    const auto a = table.Add(top, "a");
    const auto ab = table.Add(a, "b");
    table.SetValue(ab, 5);
    const auto dropped = table.Add(ab, "nothing");
    table.SetValue(dropped, 99);
    // The removed node's key and its value 99 must never be found.
    table.RemoveLast();
    const auto ac = table.Add(a, std::string(255, 'c'));
    table.SetValue(ac, 2);
    table.SetValue(a, 7);
    table.SetValue(top, 7);
    table.Seal();

    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"/", 7},
        {"/a", 7},
        {"/a/b", 5},
        {"/a/" + std::string(255, 'c'), 2},
        {"/a/b/nothing", std::nullopt},
        {"/a/", std::nullopt},
        {"/A", std::nullopt},
        {"a", std::nullopt},
        {"", std::nullopt},
        {"/b", std::nullopt},
    };
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(table.Find(key), value) << key;
    }

    std::vector<std::string> keys;
    table.ForEach([&](const TNativeString& key, std::int64_t) { keys.push_back(key); });
    EXPECT_EQ(keys, (std::vector<std::string>{"/", "/a", "/a/b", "/a/" + std::string(255, 'c')}));
    EXPECT_EQ(table.size(), 4U);
}

TEST(FolderSizeTableTest, HoldsManyFoldersAcrossBlocks) {
    TFolderSizeTable table;
    const auto top = table.Add(TFolderSizeTable::kNoNode, "/");
    for (int i = 0; i < 20000; ++i) {
        // The values run from 1 to 20000, one per folder, so each lookup checks that it reached
        // that exact folder; folder-20000 was never added.
        table.SetValue(table.Add(top, "folder-" + std::to_string(i) + std::string(i % 200, 'x')),
                       i + 1);
    }
    table.Seal();
    for (int i = 0; i < 20000; i += 7) {
        EXPECT_EQ(table.Find("/folder-" + std::to_string(i) + std::string(i % 200, 'x')), i + 1);
    }
    EXPECT_EQ(table.Find("/folder-20000"), std::nullopt);
}

} // namespace
} // namespace korvane
