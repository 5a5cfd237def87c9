/*
 * Benchmarks TFolderSizeTable on a generated tree. One run measures building and sealing it. The
 * other builds it once, collects every key that ForEach reports, and times Find on each. The item
 * count lets the framework report finds per second.
 */
#include "scan/FolderSizeTable.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

// A tree shaped like a home folder: ten top folders, each a thousand-folder fan two levels deep.
std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        names.push_back("folder-" + std::to_string(i));
    }
    return names;
}

void Build(TFolderSizeTable& table, const std::vector<std::string>& names) {
    // The tree gets 1 + 10 + 10 × 1000 = 10,011 Add calls.
    const auto root = table.Add(TFolderSizeTable::kNoNode, "/home/user");
    for (int top = 0; top < 10; ++top) {
        // Top folders reuse names[0] to names[9], so each has a child of its own name.
        const auto parent = table.Add(root, names[static_cast<std::size_t>(top)]);
        for (const auto& name : names) {
            table.SetValue(table.Add(parent, name), 4096);
        }
    }
    table.Seal();
}

void BM_BuildAndSeal(benchmark::State& state) {
    const auto names = FolderNames();
    for (auto _ : state) {
        TFolderSizeTable table;
        Build(table, names);
        // Using the size keeps the build from being optimised away.
        benchmark::DoNotOptimize(table.size());
    }
}
BENCHMARK(BM_BuildAndSeal);

void BM_FindEveryKey(benchmark::State& state) {
    const auto names = FolderNames();
    TFolderSizeTable table;
    Build(table, names);
    std::vector<std::string> keys;
    table.ForEach([&](const std::string& key, std::int64_t) { keys.push_back(key); });
    for (auto _ : state) {
        for (const auto& key : keys) {
            benchmark::DoNotOptimize(table.Find(key));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(BM_FindEveryKey);

} // namespace
} // namespace korvane
