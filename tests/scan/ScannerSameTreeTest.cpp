#include "platform/PathForms.h"
#include "scan/Scanner.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Folder keys below the scan root, relative to it with "/" between names ("" is the root), so the
// same tree gives the same table on every system.
std::map<std::string, std::int64_t> RelativeTable(const TScanner& scanner, const fs::path& root) {
    const auto rootKey = platform::path_forms::NativeFolderKey(root);
    std::map<std::string, std::int64_t> table;
    scanner.FolderList().ForEach([&](const TNativeString& key, std::int64_t bytes) {
        if (key == rootKey) {
            table[""] = bytes;
        } else if (key.starts_with(rootKey) && key.size() > rootKey.size()) {
            auto relative = fs::path(key.substr(rootKey.size() + 1)).generic_string();
            table[relative] = bytes;
        }
    });
    return table;
}

// The same tree, built the same way, gives this table on Linux and on Windows (under Wine): one
// walk per folder, files strictly above the limit, totals carried up through every folder, paths
// far beyond 260 characters, and no key for folders that count nothing.
TEST(ScannerSameTreeTest, TheTreeGivesTheSameTableOnEverySystem) {
    testing::ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    std::string deep = "L";
    std::map<std::string, std::int64_t> expected{
        {"", 101 + 1000 + 5000 + 777}, {"A", 6000}, {"A/B", 5000}, {"L", 777}};
    for (int level = 0; level < 12; ++level) {
        deep += "/" + std::string(30, static_cast<char>('a' + level));
        expected[deep] = 777;
    }
    const std::pair<std::string, std::uintmax_t> files[] = {
        {"a.bin", 50},   {"b.bin", 101},     {"A/x", 100},    {"A/y", 1000},
        {"A/B/z", 5000}, {"A/B/C/empty", 0}, {"D/small", 99}, {deep + "/f", 777},
    };
    for (const auto& [name, size] : files) {
        scratch.MakeFile(fs::path("root") / fs::path(name), size);
    }
    ASSERT_GT((root / fs::path(deep)).native().size(), 300u);

    TScanner scanner;
    scanner.Scan(root, 100);
    scanner.Wait();
    ASSERT_TRUE(scanner.ScanDone());
    EXPECT_EQ(RelativeTable(scanner, root), expected);
    // The folders above the root carry what this scan counted, up to the top of the file system.
    const auto parentKey =
        platform::path_forms::NativeParentKey(platform::path_forms::NativeFolderKey(root));
    EXPECT_EQ(scanner.FolderList().Find(parentKey), expected[""]);
}

} // namespace
} // namespace korvane
