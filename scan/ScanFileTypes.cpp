/*
 * Records, per folder, how many bytes and files each file type holds, all in one flat array.
 * TypeOf gives each extension a number, and Keep appends a folder's counts and records its node
 * with the slice they fill. Seal drops the extension map and sorts those records by node. Find
 * then binary-searches the records and turns a folder's slice into named rows with totals. Find
 * relies on that node order, so Seal must come between the last Keep and the first Find.
 */
#include "scan/ScanFileTypes.h"

#include "scan/SaturatingSum.h"

#include <algorithm>
#include <cstdint>

namespace korvane {

std::optional<TFileTypeTotals> TScanFileTypes::Find(TFolderSizeTable::TNode node) const {
    // lower_bound relies on FKept being sorted by node, which only Seal makes true.
    const auto kept = std::lower_bound(
        FKept.begin(), FKept.end(), node,
        [](const TKept& entry, TFolderSizeTable::TNode n) { return entry.Node < n; });
    if (kept == FKept.end() || kept->Node != node) {
        return std::nullopt;
    }
    TFileTypeTotals totals;
    // Begin..End is the half-open slice Keep recorded: a folder kept with 3 counts after 10
    // earlier rows reads rows 10, 11 and 12.
    for (std::uint32_t at = kept->Begin; at < kept->End; ++at) {
        const TCount& count = FCounts[at];
        totals.Rows.push_back(TFileTypeRow{FExtensions[count.Type], count.Bytes, count.Files, {}});
        AddSaturating(totals.Bytes, count.Bytes);
        totals.Files += count.Files;
    }
    // The order CountFileTypes gives: by bytes, equal ones by extension.
    std::sort(totals.Rows.begin(), totals.Rows.end(),
              [](const TFileTypeRow& a, const TFileTypeRow& b) {
                  return a.Bytes != b.Bytes ? a.Bytes > b.Bytes : a.Extension < b.Extension;
              });
    return totals;
}

TScanFileTypes::TType TScanFileTypes::TypeOf(TNativeStringView extension) {
    if (const auto found = FTypeIndex.find(extension); found != FTypeIndex.end()) {
        return found->second;
    }
    // Types are numbered by their position, so FExtensions[type] gives the extension back, as Find
    // does.
    const auto type = static_cast<TType>(FExtensions.size());
    FExtensions.emplace_back(extension);
    // The map's keys are its own strings; THash being transparent with std::equal_to<> lets the
    // find above look up a view without building a string.
    FTypeIndex.emplace(FExtensions.back(), type);
    return type;
}

void TScanFileTypes::Keep(TFolderSizeTable::TNode node, std::span<const TCount> counts) {
    const auto begin = static_cast<std::uint32_t>(FCounts.size());
    FCounts.insert(FCounts.end(), counts.begin(), counts.end());
    FKept.push_back(TKept{node, begin, static_cast<std::uint32_t>(FCounts.size())});
}

void TScanFileTypes::Clear() {
    FExtensions.clear();
    FTypeIndex.clear();
    FCounts.clear();
    FKept.clear();
}

void TScanFileTypes::Seal() {
    // Assigning an empty map releases its buckets, which clear would keep.
    FTypeIndex = {};
    FCounts.shrink_to_fit();
    // Folders are kept as they are left, the deepest first.
    std::sort(FKept.begin(), FKept.end(),
              [](const TKept& a, const TKept& b) { return a.Node < b.Node; });
    FKept.shrink_to_fit();
}

} // namespace korvane
