#pragma once

#include "base/NativeString.h"
#include "scan/FolderSizeTable.h"
#include "scan/ScanFileTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

// Totals the file types of each folder's subtree while a scan builds its table depth-first: a
// folder's own files go to its table, which joins its parent's as the folder is left, so a file
// costs one addition, not one per folder above it. The tables worth keeping go to a
// TScanFileTypes as their folders are left.
class TSubtreeTypes {
public:
    TSubtreeTypes(TScanFileTypes& kept, std::int64_t keptFolderFiles)
        : FKept(kept), FKeptFolderFiles(keptFolderFiles) {}

    // A folder below the current one, or a top folder, opens.
    void Enter();
    // The folder entered last is the scan's root: its table is kept whatever it holds, and the
    // folders above it, whose tables would be the same, keep none.
    void MarkRoot() { FRootDepth = FDepth; }
    // Counted files of the current folder.
    void Add(TNativeStringView extension, std::int64_t bytes, std::int64_t files) {
        Add(FKept.TypeOf(extension), bytes, files);
    }
    void Add(TScanFileTypes::TType type, std::int64_t bytes, std::int64_t files);
    // The current folder closes; node is its node in the folder table, which it holds when it
    // counted anything.
    void Leave(TFolderSizeTable::TNode node);

private:
    using TCounts = std::vector<TScanFileTypes::TCount>;

    void MergeInto(TCounts& into, const TCounts& from);

    TScanFileTypes& FKept;
    std::int64_t FKeptFolderFiles;
    // One table a folder open, the current one at FDepth; the vectors stay for reuse.
    std::vector<TCounts> FFrames;
    std::size_t FDepth = 0;
    std::size_t FRootDepth = SIZE_MAX;
    TCounts FMerged;
};

} // namespace korvane
