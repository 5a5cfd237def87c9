#pragma once

#include "base/NativeString.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korvane {

// The folder-size table of one scan: canonical folder key to the bytes counted in that folder and
// below it.
//
// A scan of a million files meets about a hundred thousand folders, so the table keeps no key
// text: each folder is a node holding its parent node, its own name and its total, 16 bytes plus
// the name. Nodes and names sit in fixed blocks, so growing never copies what is there (no peak of
// old and new buffers at once). Keys are put together again when asked for.
//
// The scanner builds the table in depth-first order on its worker and then seals it; after that
// the table is only read, from any thread.
class TFolderSizeTable {
public:
    using TNode = std::uint32_t;
    static constexpr TNode kNoNode = UINT32_MAX;

    TFolderSizeTable();
    ~TFolderSizeTable();
    TFolderSizeTable(const TFolderSizeTable&) = delete;
    TFolderSizeTable& operator=(const TFolderSizeTable&) = delete;

    // The total of the folder with this canonical key; keys are compared exactly, case included.
    std::optional<std::int64_t> Find(TNativeStringView key) const;
    // The node of the folder with this key, kNoNode for none.
    TNode NodeOf(TNativeStringView key) const;
    std::size_t size() const { return FNodeCount; }
    bool empty() const { return FNodeCount == 0; }

    // Calls visit(const TNativeString& key, std::int64_t bytes) for every folder, each folder
    // before the folders below it.
    template <typename TVisit>
    void ForEach(TVisit&& visit) const {
        TKeyBuilder builder;
        for (TNode node = 0; node < FNodeCount; ++node) {
            visit(builder.KeyOf(*this, node), NodeAt(node).Value);
        }
    }

    // Building, on the scanner's worker only.
    //
    // Adds a folder below parent (kNoNode for a top folder, whose name is its whole key).
    // Folders are added parents first.
    TNode Add(TNode parent, TNativeStringView name);
    void SetValue(TNode node, std::int64_t bytes) { NodeAt(node).Value = bytes; }
    // Takes back the folder added last; the walk does so for a folder that counted nothing.
    void RemoveLast();
    void Clear();
    // Builds the look-up index; Find answers only after this.
    void Seal();

private:
    struct TNodeData {
        TNode Parent;
        std::uint32_t Name; // block number in the high 16 bits, position in the low 16
        std::int64_t Value;
    };

    // Puts keys together for nodes visited parents first, reusing the text of the ancestors.
    class TKeyBuilder {
    public:
        const TNativeString& KeyOf(const TFolderSizeTable& table, TNode node);

    private:
        TNativeString FKey;
        std::vector<std::pair<TNode, std::size_t>> FPath;
    };

    static constexpr std::size_t kNodesPerBlock = 4096;
    static constexpr std::size_t kNameBlockSize = 65536;

    TNodeData& NodeAt(TNode node) {
        return FNodeBlocks[node / kNodesPerBlock][node % kNodesPerBlock];
    }
    const TNodeData& NodeAt(TNode node) const {
        return FNodeBlocks[node / kNodesPerBlock][node % kNodesPerBlock];
    }
    TNativeStringView NameOf(TNode node) const;
    std::uint32_t Slot(TNode parent, TNativeStringView name) const;
    TNode Lookup(TNode parent, TNativeStringView name) const;

    std::vector<std::unique_ptr<TNodeData[]>> FNodeBlocks;
    std::vector<std::unique_ptr<TNativeChar[]>> FNameBlocks;
    TNode FNodeCount = 0;
    std::uint32_t FNameEnd = 0;
    // Open addressing over node numbers, kNoNode in empty slots.
    std::vector<TNode> FIndex;
};

} // namespace korvane
