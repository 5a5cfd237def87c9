/*
 * Stores a tree of folder names and sizes in blocks that never move, then answers lookups by path
 * key. Add appends a node holding its parent and the position of its name in the name blocks, and
 * RemoveLast can only undo the latest Add. Seal must run once all nodes are added: it builds the
 * open-addressed index that Lookup, NodeOf and Find depend on. TKeyBuilder rebuilds full keys
 * while nodes are visited parent first.
 */
#include "scan/FolderSizeTable.h"

#include "platform/PathForms.h"
#include "scan/FolderIndexSlot.h"

#include <algorithm>
#include <stdexcept>

namespace korvane {

namespace {

// A name reference packs the block number above 16 bits and the position within the block below
// them.
constexpr std::size_t kBlockShift = 16;
constexpr std::uint32_t kPositionMask = (1U << kBlockShift) - 1;

bool IsSeparator(TNativeChar c) {
    return c == TNativeChar('/') || c == std::filesystem::path::preferred_separator;
}

} // namespace

TFolderSizeTable::TFolderSizeTable() = default;
TFolderSizeTable::~TFolderSizeTable() = default;

TFolderSizeTable::TNode TFolderSizeTable::Add(TNode parent, TNativeStringView name) {
    static_assert(kNameBlockSize == std::size_t{1} << kBlockShift);
    if (name.size() + 1 > kNameBlockSize) {
        throw std::length_error("folder name too long for the folder-size table");
    }
    // This check keeps kNoNode from ever being handed out as a real node.
    if (FNodeCount == kNoNode) {
        throw std::length_error("too many folders for the folder-size table");
    }
    // A name never straddles two blocks.
    std::uint32_t position = FNameEnd & kPositionMask;
    std::uint32_t block = FNameEnd >> kBlockShift;
    // With FNameEnd at 0x1FFF0 (block 1, position 0xFFF0), a 20-character name needs 21 units but
    // only 16 are left, so it goes to block 2 at position 0 and the rest of block 1 stays unused.
    if (position + name.size() + 1 > kNameBlockSize) {
        ++block;
        position = 0;
    }
    if (block >= FNameBlocks.size()) {
        FNameBlocks.push_back(std::make_unique_for_overwrite<TNativeChar[]>(kNameBlockSize));
    }
    TNativeChar* text = FNameBlocks[block].get() + position;
    std::copy(name.begin(), name.end(), text);
    // The terminator lets NameOf recover the name from its start alone.
    text[name.size()] = TNativeChar{};
    const std::uint32_t nameRef = (block << kBlockShift) | position;
    FNameEnd = nameRef + static_cast<std::uint32_t>(name.size() + 1);

    if (FNodeCount / kNodesPerBlock >= FNodeBlocks.size()) {
        FNodeBlocks.push_back(std::make_unique_for_overwrite<TNodeData[]>(kNodesPerBlock));
    }
    const TNode node = FNodeCount++;
    // Value starts at 0.
    NodeAt(node) = TNodeData{parent, nameRef, 0};
    return node;
}

void TFolderSizeTable::RemoveLast() {
    if (FNodeCount == 0) {
        return;
    }
    --FNodeCount;
    // Rewinding the name end to the removed node's own name start frees its text; this holds only
    // for the node added last.
    FNameEnd = NodeAt(FNodeCount).Name;
}

void TFolderSizeTable::Clear() {
    FNodeBlocks.clear();
    FNameBlocks.clear();
    FIndex.clear();
    FNodeCount = 0;
    FNameEnd = 0;
}

TNativeStringView TFolderSizeTable::NameOf(TNode node) const {
    const std::uint32_t ref = NodeAt(node).Name;
    // The view's length comes from the terminator written by Add.
    return TNativeStringView(FNameBlocks[ref >> kBlockShift].get() + (ref & kPositionMask));
}

std::uint32_t TFolderSizeTable::Slot(TNode parent, TNativeStringView name) const {
    return FolderIndexSlot(parent, name, FIndex.size());
}

void TFolderSizeTable::Seal() {
    // At least 16 slots and about one and a half per node, so the index is never full and each
    // probe chain ends at an empty slot.
    FIndex.assign(std::max<std::size_t>(16, FNodeCount + FNodeCount / 2 + 1), kNoNode);
    for (TNode node = 0; node < FNodeCount; ++node) {
        std::uint32_t slot = Slot(NodeAt(node).Parent, NameOf(node));
        // Linear probing, wrapping from the last slot to slot 0.
        while (FIndex[slot] != kNoNode) {
            slot = slot + 1 == FIndex.size() ? 0 : slot + 1;
        }
        FIndex[slot] = node;
    }
}

TFolderSizeTable::TNode TFolderSizeTable::Lookup(TNode parent, TNativeStringView name) const {
    // The probe ends at the first empty slot; top-level folders are looked up with kNoNode as
    // their parent.
    for (std::uint32_t slot = Slot(parent, name); FIndex[slot] != kNoNode;
         slot = slot + 1 == FIndex.size() ? 0 : slot + 1) {
        const TNode node = FIndex[slot];
        if (NodeAt(node).Parent == parent && NameOf(node) == name) {
            return node;
        }
    }
    return kNoNode;
}

std::optional<std::int64_t> TFolderSizeTable::Find(TNativeStringView key) const {
    const TNode node = NodeOf(key);
    if (node == kNoNode) {
        return std::nullopt;
    }
    return NodeAt(node).Value;
}

TFolderSizeTable::TNode TFolderSizeTable::NodeOf(TNativeStringView key) const {
    // An empty index means Seal has not run yet, so every key is unknown until then.
    if (key.empty() || FIndex.empty()) {
        return kNoNode;
    }
    TNode node = kNoNode;
    // Each name of the key is looked up under the node found for the one before it, starting from
    // the top level.
    for (const auto name : platform::path_forms::NativeKeyNames(key)) {
        node = Lookup(node, name);
        if (node == kNoNode) {
            return kNoNode;
        }
    }
    return node;
}

const TNativeString& TFolderSizeTable::TKeyBuilder::KeyOf(const TFolderSizeTable& table,
                                                          TNode node) {
    // Nodes must come parent first, as a depth-first walk gives them: stack entries that are not
    // the parent are popped, and a node whose parent is not on the stack gets its bare name as the
    // key.
    const TNode parent = table.NodeAt(node).Parent;
    while (!FPath.empty() && FPath.back().first != parent) {
        FPath.pop_back();
    }
    FKey.resize(FPath.empty() ? 0 : FPath.back().second);
    // No separator is added after a key that already ends in one, such as a root "/".
    if (!FKey.empty() && !IsSeparator(FKey.back())) {
        FKey.push_back(std::filesystem::path::preferred_separator);
    }
    FKey.append(table.NameOf(node));
    // Stores the key length up to this node so that its children can cut the key back to it.
    FPath.emplace_back(node, FKey.size());
    return FKey;
}

} // namespace korvane
