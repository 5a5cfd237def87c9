#pragma once

#include "base/NativeString.h"
#include "scan/FileTypeTotals.h"
#include "scan/FolderSizeTable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvane {

// The file types a scan counted as it went, by the rules of CountFileTypes: for the scan's root
// and for the folders below it whose subtree holds many counted files, each type's bytes and
// files. A folder with few files below it keeps no table of its own: counting it again takes a
// moment, and keeping every folder's would cost a row per type per folder above each file.
//
// The scanner fills it on its worker, keyed by the nodes of the scan's folder-size table, and then
// seals it; after that it is only read, from any thread.
class TScanFileTypes {
public:
    using TType = std::uint32_t;
    struct TCount {
        std::int64_t Bytes = 0;
        std::int64_t Files = 0;
        TType Type = 0;
    };

    // A folder below the root keeps its table when its subtree holds at least this many counted
    // files: a scan of a million files then keeps a few hundred tables.
    static constexpr std::int64_t kKeptFolderFiles = 1000;

    // The table of the folder, its rows by bytes; none when the scan kept none for it. The rows
    // list no files.
    std::optional<TFileTypeTotals> Find(TFolderSizeTable::TNode node) const;
    std::size_t KeptFolders() const { return FKept.size(); }
    std::size_t KeptRows() const { return FCounts.size(); }

    // Building, on the scanner's worker only.
    //
    // The type of this extension (already folded as FileTypeOf folds it).
    TType TypeOf(TNativeStringView extension);
    // Keeps a folder's table: counts sorted by type, each type once.
    void Keep(TFolderSizeTable::TNode node, std::span<const TCount> counts);
    void Clear();
    // Makes Find answer; types can no longer be added.
    void Seal();

private:
    struct THash {
        using is_transparent = void;
        std::size_t operator()(TNativeStringView text) const {
            return std::hash<TNativeStringView>()(text);
        }
    };
    struct TKept {
        TFolderSizeTable::TNode Node;
        std::uint32_t Begin;
        std::uint32_t End;
    };

    std::vector<TNativeString> FExtensions;
    std::unordered_map<TNativeString, TType, THash, std::equal_to<>> FTypeIndex;
    std::vector<TCount> FCounts;
    // By node once sealed.
    std::vector<TKept> FKept;
};

} // namespace korvane
