/*
 * Keeps a stack of file-type tables, one per open folder, each sorted by type with no type twice.
 * Enter opens a table, Add counts into the innermost, and Leave offers that table for keeping and
 * then merges it into its parent's, so each Leave must match an earlier Enter.
 */
#include "scan/SubtreeTypes.h"

#include "scan/SaturatingSum.h"

#include <algorithm>
#include <cstdint>

namespace korvane {

namespace {

bool TypeBefore(const TScanFileTypes::TCount& count, TScanFileTypes::TType type) {
    return count.Type < type;
}

} // namespace

void TSubtreeTypes::Enter() {
    // Tables left at this depth by earlier folders are cleared and reused instead of allocated
    // again.
    if (FDepth == FFrames.size()) {
        FFrames.emplace_back();
    } else {
        FFrames[FDepth].clear();
    }
    ++FDepth;
}

void TSubtreeTypes::Add(TScanFileTypes::TType type, std::int64_t bytes, std::int64_t files) {
    TCounts& counts = FFrames[FDepth - 1];
    auto at = std::lower_bound(counts.begin(), counts.end(), type, TypeBefore);
    if (at == counts.end() || at->Type != type) {
        at = counts.insert(at, TScanFileTypes::TCount{0, 0, type});
    }
    at->Bytes = SaturatingSum(at->Bytes, bytes);
    at->Files += files;
}

void TSubtreeTypes::Leave(TFolderSizeTable::TNode node) {
    const TCounts& counts = FFrames[FDepth - 1];
    // Before MarkRoot, FRootDepth is SIZE_MAX, so folders above the root keep nothing. For
    // example, with the root at depth 3, a depth-4 folder of 1200 files is kept when the threshold
    // is at most 1200.
    if (!counts.empty() && FDepth >= FRootDepth) {
        std::int64_t files = 0;
        for (const auto& count : counts) {
            files = SaturatingSum(files, count.Files);
        }
        if (FDepth == FRootDepth || files >= FKeptFolderFiles) {
            FKept.Keep(node, counts);
        }
    }
    // Once the root is left, the reset makes the folders above it, which are left after it, fail
    // the depth test.
    if (FDepth == FRootDepth) {
        FRootDepth = SIZE_MAX;
    }
    --FDepth;
    if (FDepth > 0) {
        MergeInto(FFrames[FDepth - 1], counts);
    }
}

void TSubtreeTypes::MergeInto(TCounts& into, const TCounts& from) {
    if (from.empty()) {
        return;
    }
    if (into.empty()) {
        into.assign(from.begin(), from.end());
        return;
    }
    // This merges the two sorted tables in one pass into a scratch vector; the swap keeps both
    // buffers' capacity for later merges.
    FMerged.clear();
    auto left = into.begin();
    auto right = from.begin();
    while (left != into.end() && right != from.end()) {
        if (left->Type < right->Type) {
            FMerged.push_back(*left++);
        } else if (right->Type < left->Type) {
            FMerged.push_back(*right++);
        } else {
            FMerged.push_back(
                {SaturatingSum(left->Bytes, right->Bytes), left->Files + right->Files, left->Type});
            ++left;
            ++right;
        }
    }
    FMerged.insert(FMerged.end(), left, into.end());
    FMerged.insert(FMerged.end(), right, from.end());
    into.swap(FMerged);
}

} // namespace korvane
