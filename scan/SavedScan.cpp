#include "scan/SavedScan.h"

#include "base/TextEncoding.h"
#include "platform/PathForms.h"
#include "platform/RegularFile.h"
#include "scan/FolderIndexSlot.h"

#include <array>
#include <limits>
#include <set>
#include <system_error>
#include <zlib.h>

namespace korvane {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

TNativeString NativeName(const std::string& bytes) {
#if defined(_WIN32)
    const auto units = Utf8ToUtf16(bytes);
    return TNativeString(units.begin(), units.end());
#else
    return bytes;
#endif
}

bool IsSeparator(TNativeChar c) {
    return c == TNativeChar('/') || c == std::filesystem::path::preferred_separator;
}

// The scanned folder as the file names it, without repeated delimiters and "." components, which
// would otherwise become folders named "/" or ".". A ".." is refused: whether it leads to the
// parent of the name before it depends on links on the machine that wrote the file.
std::filesystem::path RootFolder(const TNativeString& name) {
    const std::filesystem::path given(name);
    std::filesystem::path folder = given.root_path();
    for (const auto& part : given.relative_path()) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            throw TSavedScanRefusal{"the scanned folder's name holds a \"..\" component"};
        }
        folder /= part;
    }
    if (folder.empty()) {
        throw TSavedScanRefusal{"the scanned folder's name names no folder"};
    }
    return folder;
}

// Only a regular file: a pipe without a writer would stall the reading, and a device could feed it
// forever.
class TFileInput final : public ISavedScanInput {
public:
    explicit TFileInput(const std::filesystem::path& file) {
        std::error_code error;
        FFile = platform::TRegularFileStream::Open(file, error);
        if (error) {
            throw std::system_error(error, "cannot open the file");
        }
    }

    std::size_t Read(char* buffer, std::size_t capacity) override {
        std::error_code error;
        const auto done = FFile.Read(buffer, capacity, error);
        if (error) {
            throw std::system_error(error, "cannot read the file");
        }
        return done;
    }

private:
    platform::TRegularFileStream FFile;
};

// A gzip stream, inflated piece by piece: the text never sits in memory whole.
class TGzipInput final : public ISavedScanInput {
public:
    explicit TGzipInput(ISavedScanInput& compressed) : FCompressed(compressed) {
        // 32 on top of the window bits: gzip header and trailer, checked by zlib.
        if (inflateInit2(&FStream, 15 + 32) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~TGzipInput() override { inflateEnd(&FStream); }
    TGzipInput(const TGzipInput&) = delete;
    TGzipInput& operator=(const TGzipInput&) = delete;

    std::size_t Read(char* buffer, std::size_t capacity) override {
        FStream.next_out = reinterpret_cast<Bytef*>(buffer);
        FStream.avail_out = static_cast<uInt>(capacity);
        while (FStream.avail_out == capacity && !FFinished) {
            if (FStream.avail_in == 0) {
                const auto got = FCompressed.Read(FIn.data(), FIn.size());
                if (got == 0) {
                    throw TSavedScanError(FStream.total_out, "the compressed file is cut short");
                }
                FStream.next_in = reinterpret_cast<Bytef*>(FIn.data());
                FStream.avail_in = static_cast<uInt>(got);
            }
            const int result = inflate(&FStream, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                FFinished = true;
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                throw TSavedScanError(FStream.total_out,
                                      std::string("the compressed file is damaged (") +
                                          (FStream.msg != nullptr ? FStream.msg : "zlib") + ")");
            }
        }
        return capacity - FStream.avail_out;
    }

private:
    ISavedScanInput& FCompressed;
    z_stream FStream{};
    std::array<char, kChunk> FIn{};
    bool FFinished = false;
};

// Hands back the bytes it was given first, then the rest of the input.
class TPeekedInput final : public ISavedScanInput {
public:
    TPeekedInput(std::string head, ISavedScanInput& rest) : FHead(std::move(head)), FRest(rest) {}

    std::size_t Read(char* buffer, std::size_t capacity) override {
        if (FPosition < FHead.size()) {
            const auto count = std::min(capacity, FHead.size() - FPosition);
            std::copy_n(FHead.data() + FPosition, count, buffer);
            FPosition += count;
            return count;
        }
        return FRest.Read(buffer, capacity);
    }

private:
    std::string FHead;
    std::size_t FPosition = 0;
    ISavedScanInput& FRest;
};

} // namespace

// Builds the tree while the reader goes: folders and items in the order of the file, each item
// chained to its folder, totals added bottom-up as folders close.
class TSavedScan::TBuilder final : public ISavedScanSink {
public:
    TBuilder(TSavedScan& scan, const TSavedScanBounds& bounds) : FScan(scan), FBounds(bounds) {}

    void FolderOpened(const TSavedEntry& folder) override {
        if (FOpen.empty()) {
            OpenRoot(platform::path_forms::NativeFolderKey(RootFolder(NativeName(folder.Name))),
                     folder.Device);
            return;
        }
        const auto parent = FOpen.back();
        const auto index = NewFolder(parent, NativeName(folder.Name));
        AddItem(parent, FScan.FFolders[index].Name, 0, index);
        FOpen.push_back(index);
        FDevices.push_back(folder.HasDevice ? folder.Device : FDevices.back());
        ++FScan.FFolderCount;
    }

    void ItemRead(const TSavedEntry& item) override {
        if (item.Excluded || item.NotRegular) {
            return;
        }
        const auto folder = FOpen.back();
        const bool allocated = FScan.FMeasure == platform::TSizeMeasure::Allocated;
        const auto size = allocated ? item.AllocatedSize : item.ApparentSize;
        AddItem(folder, AddName(NativeName(item.Name)), size, kNone);
        ++FScan.FFileCount;
        // On disk a file with several names occupies its blocks once: the first name counts.
        if (allocated && item.HardLinked &&
            !FLinked.insert({item.HasDevice ? item.Device : FDevices.back(), item.Inode}).second) {
            return;
        }
        if (size > FScan.FFileSizeLimit) {
            Add(FScan.FFolders[folder].Total, size);
        }
    }

    void FolderClosed() override {
        const auto folder = FOpen.back();
        FOpen.pop_back();
        FDevices.pop_back();
        if (FOpen.empty()) {
            return;
        }
        Add(FScan.FFolders[FOpen.back()].Total, FScan.FFolders[folder].Total);
        if (FOpen.size() == FRootDepth - 1) {
            // The scanned folder is closed; those above it hold nothing else.
            for (auto above = FOpen.rbegin(); above != FOpen.rend(); ++above) {
                FScan.FFolders[*above].Total = FScan.FFolders[folder].Total;
            }
            FOpen.clear();
            FDevices.clear();
        }
    }

private:
    // The folders from the top of the file system down to the scanned one, as a live scan keys
    // them; only the scanned folder was in the file.
    void OpenRoot(const TNativeString& rootKey, std::uint64_t device) {
        FScan.FRootPath = rootKey;
        for (const auto name : platform::path_forms::NativeKeyNames(rootKey)) {
            const auto parent = FOpen.empty() ? kNone : FOpen.back();
            const auto index = NewFolder(parent, name);
            if (parent != kNone) {
                AddItem(parent, FScan.FFolders[index].Name, 0, index);
            }
            FOpen.push_back(index);
            FDevices.push_back(device);
        }
        FRootDepth = FOpen.size();
    }

    static void Add(std::int64_t& total, std::int64_t bytes) {
        if (total > std::numeric_limits<std::int64_t>::max() - bytes) {
            throw TSavedScanRefusal{"the sizes add up to more than 8 EiB"};
        }
        total += bytes;
    }

    TName AddName(TNativeStringView name) {
        FNameBytes += name.size() * sizeof(TNativeChar);
        if (FNameBytes > FBounds.NameBytes) {
            throw TSavedScanRefusal{"the names add up to more than " +
                                    std::to_string(FBounds.NameBytes) +
                                    " bytes, more than a saved scan may hold"};
        }
        TName ref{FScan.FNames.size(), static_cast<std::uint32_t>(name.size())};
        FScan.FNames.append(name);
        return ref;
    }

    std::uint32_t NewFolder(std::uint32_t parent, TNativeStringView name) {
        if (FScan.FFolders.size() >= kNone - 1) {
            throw TSavedScanRefusal{"more folders than a saved scan may hold"};
        }
        TFolder folder;
        folder.Parent = parent;
        folder.Name = AddName(name);
        FScan.FFolders.push_back(folder);
        return static_cast<std::uint32_t>(FScan.FFolders.size() - 1);
    }

    void AddItem(std::uint32_t folder, TName name, std::int64_t size, std::uint32_t subfolder) {
        if (FScan.FItems.size() >= std::min<std::uint64_t>(FBounds.Entries, kNone - 1)) {
            throw TSavedScanRefusal{"more than " + std::to_string(FBounds.Entries) +
                                    " entries, more than a saved scan may hold"};
        }
        const auto index = static_cast<std::uint32_t>(FScan.FItems.size());
        FScan.FItems.push_back(TItem{name, size, subfolder, kNone});
        auto& owner = FScan.FFolders[folder];
        if (owner.LastItem == kNone) {
            owner.FirstItem = index;
        } else {
            FScan.FItems[owner.LastItem].Next = index;
        }
        owner.LastItem = index;
    }

    TSavedScan& FScan;
    const TSavedScanBounds FBounds;
    std::uint64_t FNameBytes = 0;
    std::vector<std::uint32_t> FOpen;
    // The device of each open folder, which an entry shares unless it names its own.
    std::vector<std::uint64_t> FDevices;
    std::set<std::pair<std::uint64_t, std::uint64_t>> FLinked;
    std::size_t FRootDepth = 0;
};

std::shared_ptr<const TSavedScan> TSavedScan::Read(ISavedScanInput& input,
                                                   std::int64_t fileSizeLimit,
                                                   platform::TSizeMeasure measure,
                                                   const TSavedScanBounds& bounds) {
    auto scan = std::make_shared<TSavedScan>();
    scan->FFileSizeLimit = fileSizeLimit;
    scan->FMeasure = measure;
    TBuilder builder(*scan, bounds);
    const auto read = ReadSavedScan(input, builder);
    try {
        scan->Seal();
    } catch (const std::bad_alloc&) {
        throw TSavedScanError(read, kSavedScanOutOfMemoryText);
    }
    return scan;
}

std::shared_ptr<const TSavedScan> TSavedScan::Load(const std::filesystem::path& file,
                                                   std::int64_t fileSizeLimit,
                                                   platform::TSizeMeasure measure,
                                                   const TSavedScanBounds& bounds) {
    TFileInput input(file);
    std::string head(2, '\0');
    head.resize(input.Read(head.data(), head.size()));
    TPeekedInput whole(head, input);
    if (head != "\x1f\x8b") {
        return Read(whole, fileSizeLimit, measure, bounds);
    }
    TGzipInput inflated(whole);
    try {
        return Read(inflated, fileSizeLimit, measure, bounds);
    } catch (const TSavedScanError& error) {
        throw TSavedScanError(error.Offset(), error.Reason() + " (in the uncompressed text)");
    }
}

std::uint32_t TSavedScan::Slot(std::uint32_t parent, TNativeStringView name) const {
    return FolderIndexSlot(parent, name, FIndex.size());
}

// Folders go in parents first, so a folder merged into an earlier one of its name hands its
// subfolders over before they go in, and they meet the earlier one's subfolders of their names.
void TSavedScan::Seal() {
    FIndex.assign(std::max<std::size_t>(16, FFolders.size() + FFolders.size() / 2 + 1), kNone);
    for (std::uint32_t folder = 0; folder < FFolders.size(); ++folder) {
        const auto parent = FFolders[folder].Parent;
        const auto name = NameOf(FFolders[folder].Name);
        auto slot = Slot(parent, name);
        while (FIndex[slot] != kNone) {
            const auto other = FIndex[slot];
            if (FFolders[other].Parent == parent && NameOf(FFolders[other].Name) == name) {
                break;
            }
            slot = slot + 1 == FIndex.size() ? 0 : slot + 1;
        }
        if (FIndex[slot] == kNone) {
            FIndex[slot] = folder;
        } else {
            Merge(folder, FIndex[slot]);
        }
    }
}

// A folder with an earlier folder's name in the same folder: a file system never holds two, but
// a writer that replaces the bytes of invalid text (gdu writes U+FFFD) makes two names one. Its
// entries join the earlier folder's, as one folder of that name would hold them.
void TSavedScan::Merge(std::uint32_t folder, std::uint32_t into) {
    auto& from = FFolders[folder];
    auto& to = FFolders[into];
    for (auto item = from.FirstItem; item != kNone; item = FItems[item].Next) {
        if (FItems[item].Folder != kNone) {
            FFolders[FItems[item].Folder].Parent = into;
        }
    }
    if (from.FirstItem != kNone) {
        if (to.LastItem == kNone) {
            to.FirstItem = from.FirstItem;
        } else {
            FItems[to.LastItem].Next = from.FirstItem;
        }
        to.LastItem = from.LastItem;
    }
    // Both totals are in those of the folders above already.
    to.Total += from.Total;
    from = TFolder{kMerged, from.Name, 0, kNone, kNone};
    --FFolderCount;
}

std::uint32_t TSavedScan::Lookup(std::uint32_t parent, TNativeStringView name) const {
    for (auto slot = Slot(parent, name); FIndex[slot] != kNone;
         slot = slot + 1 == FIndex.size() ? 0 : slot + 1) {
        const auto folder = FIndex[slot];
        if (FFolders[folder].Parent == parent && NameOf(FFolders[folder].Name) == name) {
            return folder;
        }
    }
    return kNone;
}

std::uint32_t TSavedScan::FindFolder(TNativeStringView key) const {
    if (key.empty() || FIndex.empty()) {
        return kNone;
    }
    auto folder = kNone;
    for (const auto name : platform::path_forms::NativeKeyNames(key)) {
        folder = Lookup(folder, name);
        if (folder == kNone) {
            break;
        }
    }
    return folder;
}

std::optional<std::int64_t> TSavedScan::FolderSize(TNativeStringView key) const {
    const auto folder = FindFolder(key);
    if (folder == kNone || FFolders[folder].Total == 0) {
        return std::nullopt;
    }
    return FFolders[folder].Total;
}

std::optional<platform::TFolderListing> TSavedScan::ListFolder(TNativeStringView path) const {
    const auto folder = FindFolder(platform::path_forms::NativeFolderKey(TNativeString(path)));
    if (folder == kNone) {
        return std::nullopt;
    }
    platform::TFolderListing listing;
    for (auto item = FFolders[folder].FirstItem; item != kNone; item = FItems[item].Next) {
        const auto& entry = FItems[item];
        if (entry.Folder != kNone && FFolders[entry.Folder].Parent == kMerged) {
            continue;
        }
        if (entry.Folder != kNone) {
            listing.Subfolders.emplace_back(NameOf(entry.Name));
        } else {
            listing.Files.push_back({TNativeString(NameOf(entry.Name)), entry.Size});
        }
    }
    return listing;
}

const TNativeString&
TSavedScan::KeyOf(std::uint32_t folder, TNativeString& key,
                  std::vector<std::pair<std::uint32_t, std::size_t>>& path) const {
    const auto parent = FFolders[folder].Parent;
    while (!path.empty() && path.back().first != parent) {
        path.pop_back();
    }
    if (path.empty() && parent != kNone) {
        // A merged folder's subfolders follow other folders than their new parent's own.
        std::vector<std::uint32_t> above;
        for (auto up = parent; up != kNone; up = FFolders[up].Parent) {
            above.push_back(up);
        }
        key.clear();
        for (auto down = above.rbegin(); down != above.rend(); ++down) {
            AppendName(*down, key, path);
        }
    }
    key.resize(path.empty() ? 0 : path.back().second);
    AppendName(folder, key, path);
    return key;
}

void TSavedScan::AppendName(std::uint32_t folder, TNativeString& key,
                            std::vector<std::pair<std::uint32_t, std::size_t>>& path) const {
    if (!key.empty() && !IsSeparator(key.back())) {
        key.push_back(std::filesystem::path::preferred_separator);
    }
    key.append(NameOf(FFolders[folder].Name));
    path.emplace_back(folder, key.size());
}

} // namespace korvane
