/*
 * Builds a folder size table and per-folder file type totals from the records of an NTFS master
 * file table, shaped as a folder walk would produce them. Record sends simple records straight to
 * Take, while records split over extension records are gathered in FSpread until Build merges
 * them. Take registers folders by reference in FFolders and counts files, bytes and types on
 * parent folders. It defers files with several names under the allocated measure to FLinked.
 * Build, which expects every record to have passed through Record first, resolves the root, orders
 * folders by the volume's name order, charges deferred files and emits the table depth-first.
 */
#include "scan/ntfs/MftTree.h"

#include "base/TextEncoding.h"
#include "platform/FileExtension.h"
#include "platform/PathForms.h"
#include "scan/SaturatingSum.h"
#include "scan/SubtreeTypes.h"
#include "scan/ntfs/NtfsBytes.h"

#include <algorithm>

namespace korvane::ntfs {

namespace {

// Records below this number are the volume's own files ($MFT, $LogFile, $Extend, ...), which a
// folder listing does not show; the top folder is one of them.
constexpr std::uint64_t kFirstUserRecord = 16;
// The record of the volume's top folder, the one record below kFirstUserRecord that Take keeps.
constexpr std::uint64_t kTopRecord = 5;
// Marks a missing slot, parent, rank or type-list link.
constexpr std::uint32_t kNone = UINT32_MAX;

// The names a listing shows: every name but the short DOS twins of long names; a file known by
// a DOS name alone keeps it.
template <typename TVisit>
void ForEachShownName(std::span<const TFileName> names, TVisit&& visit) {
    // For example, names LONGFI~1.TXT in the Dos space and LongFileName.txt in another space show
    // only the latter, while a file whose only name is a DOS one still shows it.
    const bool onlyDos = std::all_of(names.begin(), names.end(), [](const TFileName& name) {
        return name.Space == TNameSpace::Dos;
    });
    for (const TFileName& name : names) {
        if (onlyDos || name.Space != TNameSpace::Dos) {
            visit(name);
        }
    }
}

// On Windows the UTF-16 units are kept as they are; elsewhere names are converted to UTF-8.
TNativeString NativeName(std::u16string_view name) {
#ifdef _WIN32
    return TNativeString(name.begin(), name.end());
#else
    return Utf16ToUtf8(name);
#endif
}

} // namespace

TMftTree::TMftTree(platform::TFileCounting counting, std::vector<char16_t> upCase)
    : FCounting(counting), FUpCase(std::move(upCase)) {}

// Returns a dense number for the extension after the last dot, with one number per distinct
// extension. FTypeKey is a member buffer reused across calls.
std::uint32_t TMftTree::TypeOf(std::span<const std::byte> units) {
    const std::size_t length = units.size() / 2;
    std::size_t dot = length;
    for (std::size_t i = length; i > 0; --i) {
        if (U16(units, 2 * (i - 1)) == u'.') {
            dot = i - 1;
            break;
        }
    }
    // The rule of platform::ExtensionOf: a dot that starts or ends the name makes none.
    FTypeKey.clear();
    // For example, a.txt gives txt, while .profile, name. and README all share the empty
    // extension, which gets a number like any other.
    if (dot != length && dot != 0 && dot + 1 != length) {
        for (std::size_t i = dot + 1; i < length; ++i) {
            FTypeKey.push_back(static_cast<char16_t>(U16(units, 2 * i)));
        }
    }
    const auto [at, added] =
        FTypeNumbers.try_emplace(FTypeKey, static_cast<std::uint32_t>(FTypeExtensions.size()));
    if (added) {
        FTypeExtensions.push_back(FTypeKey);
    }
    return at->second;
}

// Each folder's type totals form a singly linked list in FTypeRows headed by TypesAt. A new type
// is pushed at the head, so finding a type walks the list linearly.
void TMftTree::AddToType(std::uint32_t slot, std::uint32_t type, std::int64_t bytes) {
    std::uint32_t at = FFolders[slot].TypesAt;
    while (at != kNone && FTypeRows[at].Type != type) {
        at = FTypeRows[at].Next;
    }
    if (at == kNone) {
        at = static_cast<std::uint32_t>(FTypeRows.size());
        FTypeRows.push_back({0, 0, type, FFolders[slot].TypesAt});
        FFolders[slot].TypesAt = at;
    }
    AddSaturating(FTypeRows[at].Bytes, bytes);
    FTypeRows[at].Files += 1;
}

// Maps a file reference to a folder slot and creates an empty entry on first sight. Files reach
// here through their parents, so a parent's slot can exist before its own record is seen.
std::uint32_t TMftTree::Slot(std::uint64_t reference) {
    const auto [at, added] =
        FSlots.try_emplace(reference, static_cast<std::uint32_t>(FFolders.size()));
    if (added) {
        FFolders.emplace_back();
    }
    return at->second;
}

void TMftTree::Record(std::uint64_t number, const TRecordFacts& facts) {
    // Extension records, and records with an attribute list, cannot be judged alone, so they wait
    // in FSpread until Build.
    if (facts.Base != 0 || facts.HasAttributeList()) {
        Gather(number, facts);
        return;
    }
    // Reparse points and special files are treated alike, as links that the walk does not count.
    Take(number, facts.Sequence, facts.Folder, facts.Reparse || facts.Special, facts.Names,
         facts.Length, facts.Allocated);
}

// Attributes spread over a base record and its extension records come together by the base's
// number: whichever of them comes first, the others add to what it left.
void TMftTree::Gather(std::uint64_t number, const TRecordFacts& facts) {
    const bool extension = facts.Base != 0;
    // Extension records key the spread by their base's record number, and base records by their
    // own.
    TSpread& spread = FSpread[extension ? RecordOf(facts.Base) : number];
    if (extension) {
        const std::uint16_t named = SequenceOf(facts.Base);
        // Extension records that disagree about their base belong to no live file.
        spread.ExtendedSequence =
            spread.ExtendedSequence == 0 || spread.ExtendedSequence == named ? named : UINT16_MAX;
    } else {
        spread.HaveBase = true;
        spread.Sequence = facts.Sequence;
        spread.Folder = facts.Folder;
    }
    spread.Reparse = spread.Reparse || facts.Reparse || facts.Special;
    for (const TFileName& name : facts.Names) {
        // Name units are copied into owned storage, since the facts are not kept past this call.
        spread.Names.push_back({name.Parent, name.Space, {name.Units.begin(), name.Units.end()}});
    }
    // Only a data segment that starts at VCN 0 supplies the sizes, and the first such segment seen
    // is kept.
    if (facts.Data.Present && facts.Data.LowestVcn == 0 && !spread.HaveData) {
        spread.HaveData = true;
        spread.Length = facts.Length;
        spread.Allocated = facts.Allocated;
    }
}

void TMftTree::Take(std::uint64_t number, std::uint16_t sequence, bool folder, bool reparse,
                    std::span<const TFileName> names, std::int64_t length, std::int64_t allocated) {
    // System records are dropped except the top folder: record 5 is kept, while records 0 to 4 and
    // 6 to 15 are not.
    if (number < kFirstUserRecord && number != kTopRecord) {
        return;
    }
    // Folders are keyed by number and sequence together, the same form that names use for their
    // parent.
    const std::uint64_t reference = MakeReference(number, sequence);
    if (folder) {
        const std::uint32_t slot = Slot(reference);
        FFolders[slot].IsFolder = true;
        FFolders[slot].Reparse = reparse;
        // The top folder is registered as a folder but is not counted or named.
        if (number == kTopRecord) {
            FTopReference = reference;
            FHaveTop = true;
            return;
        }
        ++FFoldersRead;
        bool named = false;
        ForEachShownName(names, [&](const TFileName& name) {
            // A folder has one name; should it have more, the first is the one it is listed by.
            if (named || name.Units.size() / 2 > UINT16_MAX) {
                return;
            }
            named = true;
            TFolder& entry = FFolders[slot];
            entry.Parent = name.Parent;
            entry.NameAt = static_cast<std::uint32_t>(FNames.size());
            entry.NameLength = static_cast<std::uint16_t>(name.Units.size() / 2);
            for (std::size_t i = 0; i < name.Units.size(); i += 2) {
                FNames.push_back(static_cast<char16_t>(U16(name.Units, i)));
            }
        });
        return;
    }
    if (reparse) {
        // A link or a junction to a file: the walk does not count it.
        return;
    }
#ifndef _WIN32
    // A file's status tells its allocation in 512-byte blocks, a value kept in the record too.
    allocated = allocated > INT64_MAX - 511 ? allocated : (allocated + 511) / 512 * 512;
#endif
    // For example, a 1000-byte file with 4096 bytes allocated counts 1000 under the length measure
    // and 4096 under the allocated one.
    const std::int64_t size =
        FCounting.Measure == platform::TSizeMeasure::Allocated ? allocated : length;
    std::uint32_t shown = 0;
    // Every shown name counts as a file in its parent folder, even when the file's size is then
    // left out.
    ForEachShownName(names, [&](const TFileName& name) {
        ++shown;
        ++FFolders[Slot(name.Parent)].Files;
    });
    FFilesRead += shown;
    // Files at or below the limit are counted but add no bytes, and a file with no shown name adds
    // nothing.
    if (size <= FCounting.Limit || shown == 0) {
        return;
    }
    // A multiply-named file under the allocated measure is charged once. Its parents and types are
    // saved so that Build can pick the folder the walk reaches first, and FBytesRead gets the size
    // only once.
    if (FCounting.Measure == platform::TSizeMeasure::Allocated && shown > 1) {
        AddSaturating(FBytesRead, size);
        FLinked.push_back({size, static_cast<std::uint32_t>(FLinkedParents.size()), shown});
        ForEachShownName(names, [&](const TFileName& name) {
            FLinkedParents.push_back(name.Parent);
            FLinkedTypes.push_back(TypeOf(name.Units));
        });
        return;
    }
    // Otherwise the size is added once for each shown name, so under the length measure each hard
    // link counts in full in its own folder.
    ForEachShownName(names, [&](const TFileName& name) {
        const std::uint32_t slot = Slot(name.Parent);
        AddSaturating(FFolders[slot].Own, size);
        AddToType(slot, TypeOf(name.Units), size);
        AddSaturating(FBytesRead, size);
    });
}

// Names in the order the volume keeps them in a folder's index: by their upper-case forms.
bool TMftTree::Less(std::uint32_t a, std::uint32_t b) const {
    // Units beyond the upper-case table, or every unit when the table is empty, fall back to
    // mapping only ASCII a to z.
    const auto upper = [this](char16_t unit) -> char16_t {
        if (unit < FUpCase.size()) {
            return FUpCase[unit];
        }
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit;
    };
    const auto left = NameOf(a);
    const auto right = NameOf(b);
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t l = upper(left[i]);
        const char16_t r = upper(right[i]);
        if (l != r) {
            return l < r;
        }
    }
    // When the upper-case prefixes match, the shorter name sorts first.
    if (left.size() != right.size()) {
        return left.size() < right.size();
    }
    // Names that are equal in upper case are ordered by their raw units: ABC sorts before abc,
    // since A is 0x41 and a is 0x61.
    return left < right;
}

// A folder whose parents lead back to itself: the table is damaged.
bool TMftTree::FindLoop() const {
    // Each start follows parents upward, marking slots on the current path. Reaching a slot
    // already on the path is a loop, while a done slot, a non-folder, a missing parent or the top
    // ends the path.
    enum : std::uint8_t { kUnknown, kOnPath, kDone };
    std::vector<std::uint8_t> state(FFolders.size(), kUnknown);
    std::vector<std::uint32_t> path;
    for (std::uint32_t start = 0; start < FFolders.size(); ++start) {
        std::uint32_t slot = start;
        while (slot != kNone && state[slot] == kUnknown && FFolders[slot].IsFolder) {
            state[slot] = kOnPath;
            path.push_back(slot);
            const auto parent = FSlots.find(FFolders[slot].Parent);
            const bool top = FHaveTop && FFolders[slot].Parent == FTopReference;
            // Stops before stepping into the top folder, so every path ends there.
            slot = parent == FSlots.end() || top ? kNone : parent->second;
        }
        if (slot != kNone && state[slot] == kOnPath) {
            return true;
        }
        // Marking the whole path done means each slot is walked only once, so the search is linear
        // in the folder count.
        for (const std::uint32_t done : path) {
            state[done] = kDone;
        }
        path.clear();
    }
    return false;
}

bool TMftTree::Build(TNativeStringView rootKey, const std::vector<std::u16string>& below,
                     TFolderSizeTable& table, TScanFileTypes& types, std::int64_t keptFolderFiles,
                     std::string& why) {
    // Merged records go through Take just like simple ones, now that all their parts have been
    // seen.
    for (auto& [number, spread] : FSpread) {
        const bool sameFile =
            spread.ExtendedSequence == 0 || spread.ExtendedSequence == spread.Sequence;
        // A spread with only extension records, or whose extensions name another sequence, belongs
        // to no live file and is dropped.
        if (!spread.HaveBase || !sameFile) {
            continue;
        }
        std::vector<TFileName> names;
        for (const TKeptName& name : spread.Names) {
            names.push_back({name.Parent, name.Space, name.Units});
        }
        Take(number, spread.Sequence, spread.Folder, spread.Reparse, names, spread.Length,
             spread.Allocated);
    }
    FSpread.clear();
    if (!FHaveTop) {
        why = "the volume's top folder has no record";
        return false;
    }
    if (FindLoop()) {
        why = "the folders' parent references form a loop";
        return false;
    }
    // Each folder's subfolders, in the volume's name order.
    const std::uint32_t count = static_cast<std::uint32_t>(FFolders.size());
    // at cannot throw here, since FHaveTop is set only after Take has created the top's slot.
    const std::uint32_t top = FSlots.at(FTopReference);
    std::vector<std::uint32_t> parentOf(count, kNone);
    // childrenAt becomes a prefix-sum index: counts are stored one slot ahead and then summed. For
    // example, counts 2, 0 and 1 give offsets 0, 2, 2 and 3, so folder s owns children from
    // childrenAt[s] up to childrenAt[s+1].
    std::vector<std::uint32_t> childrenAt(count + 1, 0);
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        if (slot == top || !FFolders[slot].IsFolder) {
            continue;
        }
        const auto parent = FSlots.find(FFolders[slot].Parent);
        // Folders whose parent has no slot or is not a folder get no parent, so the top cannot
        // reach them.
        if (parent != FSlots.end() && FFolders[parent->second].IsFolder) {
            parentOf[slot] = parent->second;
            ++childrenAt[parent->second + 1];
        }
    }
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        childrenAt[slot + 1] += childrenAt[slot];
    }
    std::vector<std::uint32_t> children(childrenAt[count]);
    {
        // fill holds each folder's next free child position. It is a copy, so childrenAt stays
        // intact for childrenOf.
        std::vector<std::uint32_t> fill(childrenAt.begin(), childrenAt.end() - 1);
        for (std::uint32_t slot = 0; slot < count; ++slot) {
            if (parentOf[slot] != kNone) {
                children[fill[parentOf[slot]]++] = slot;
            }
        }
    }
    const auto childrenOf = [&](std::uint32_t slot) {
        return std::span<std::uint32_t>(children.data() + childrenAt[slot],
                                        childrenAt[slot + 1] - childrenAt[slot]);
    };
    std::uint32_t root = top;
    // Each name below must match a child's units exactly, case included, and a link on the way
    // ends the scan.
    for (const std::u16string& name : below) {
        const auto list = childrenOf(root);
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](std::uint32_t child) { return NameOf(child) == name; });
        if (found == list.end() || FFolders[*found].Reparse) {
            why = "the scan root is not among the volume's folders";
            return false;
        }
        root = *found;
    }
    // Folders in walk order with their depths below the root; links are not entered.
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> depth;
    std::vector<std::uint32_t> rank(count, kNone);
    // Depth-first with an explicit stack: children are sorted into volume order and pushed in
    // reverse, so the first name is visited first.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{root, 0}};
    while (!stack.empty()) {
        const auto [slot, level] = stack.back();
        stack.pop_back();
        // rank records walk order, and stays kNone for folders the walk does not reach.
        rank[slot] = static_cast<std::uint32_t>(order.size());
        order.push_back(slot);
        depth.push_back(level);
        auto list = childrenOf(slot);
        std::sort(list.begin(), list.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return Less(a, b); });
        for (auto child = list.rbegin(); child != list.rend(); ++child) {
            if (!FFolders[*child].Reparse) {
                stack.emplace_back(*child, level + 1);
            }
        }
    }
    // For example, a linked file under folders ranked 7 and 3 is charged to rank 3. If none of its
    // parents is reached, its bytes go nowhere.
    for (const TLinked& linked : FLinked) {
        std::uint32_t first = kNone;
        std::uint32_t firstType = 0;
        for (std::uint32_t i = 0; i < linked.ParentCount; ++i) {
            const auto parent = FSlots.find(FLinkedParents[linked.ParentsAt + i]);
            if (parent != FSlots.end() && rank[parent->second] != kNone &&
                (first == kNone || rank[parent->second] < rank[first])) {
                first = parent->second;
                firstType = FLinkedTypes[linked.ParentsAt + i];
            }
        }
        if (first != kNone) {
            AddSaturating(FFolders[first].Own, linked.Bytes);
            AddToType(first, firstType, linked.Bytes);
        }
    }
    // The folders above the root first, then the tree below it, each folder kept only when it
    // counted something, as the walk builds the table.
    struct TFrame {
        TFolderSizeTable::TNode Node;
        std::int64_t Total;
    };
    std::vector<TFrame> frames;
    std::vector<TScanFileTypes::TType> scanTypes;
    // Extension numbers from TypeOf are turned into the scan's types once each, after folding into
    // the platform's extension form.
    for (const std::u16string& extension : FTypeExtensions) {
        TNativeString native = NativeName(extension);
        platform::FoldExtension(native);
        scanTypes.push_back(types.TypeOf(native));
    }
    TSubtreeTypes subtreeTypes(types, keptFolderFiles);
    // push adds a table node under the current frame and opens a subtree for types. pop closes the
    // frame, removes nodes that counted nothing and adds the frame's total to its parent frame.
    const auto push = [&](TNativeStringView name, std::int64_t own) {
        const auto parent = frames.empty() ? TFolderSizeTable::kNoNode : frames.back().Node;
        frames.push_back({table.Add(parent, name), own});
        subtreeTypes.Enter();
    };
    const auto pop = [&] {
        const TFrame frame = frames.back();
        frames.pop_back();
        // With non-negative totals, a zero total means every child was removed too, so this
        // frame's node is the table's last.
        if (frame.Total == 0) {
            table.RemoveLast();
            subtreeTypes.Leave(TFolderSizeTable::kNoNode);
            return;
        }
        table.SetValue(frame.Node, frame.Total);
        subtreeTypes.Leave(frame.Node);
        if (!frames.empty()) {
            AddSaturating(frames.back().Total, frame.Total);
        }
    };
    // The root key is split into names; all but the last become zero-sized frames above the root.
    const auto above = platform::path_forms::NativeKeyNames(rootKey);
    if (above.empty()) {
        why = "the scan root has no key";
        return false;
    }
    for (std::size_t i = 0; i + 1 < above.size(); ++i) {
        push(above[i], 0);
    }
    // base is the root frame's index, so a folder at depth d sits at index base + d once pushed.
    const std::size_t base = frames.size();
    FCountedBytes = 0;
    FFilesSeen = 0;
    // The root is not counted among the folders seen.
    FFoldersSeen = static_cast<std::int64_t>(order.size()) - 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Frames at or below this folder's depth are closed first: going from depth 3 back to
        // depth 1 pops three frames.
        while (frames.size() > base + depth[i]) {
            pop();
        }
        const TFolder& folder = FFolders[order[i]];
        AddSaturating(FCountedBytes, folder.Own);
        FFilesSeen += folder.Files;
        if (i == 0) {
            // The root takes the key's last name instead of its name on the volume.
            push(above.back(), folder.Own);
            subtreeTypes.MarkRoot();
        } else {
            push(NativeName(NameOf(order[i])), folder.Own);
        }
        for (std::uint32_t at = folder.TypesAt; at != kNone; at = FTypeRows[at].Next) {
            subtreeTypes.Add(scanTypes[FTypeRows[at].Type], FTypeRows[at].Bytes,
                             FTypeRows[at].Files);
        }
    }
    // Closing the remaining frames writes the totals of the root and of the folders above it.
    while (!frames.empty()) {
        pop();
    }
    return true;
}

} // namespace korvane::ntfs
