#include "scan/ntfs/MftScan.h"

#include "base/TextEncoding.h"
#include "common/AppLog.h"
#include "platform/NtfsVolumeSource.h"
#include "scan/ntfs/MftReader.h"
#include "scan/ntfs/MftTree.h"

namespace korvane::ntfs {

namespace {

// About one piece of the table (a thousand records per MiB): often enough that the counts climb
// smoothly, seldom enough to cost nothing beside the parsing.
constexpr std::uint32_t kRecordsPerReport = 4096;

// Hands the records on to the tree and tells the counts read so far every few thousand records.
class TCountingSink final : public IMftRecordSink {
public:
    TCountingSink(TMftTree& tree, const TMftCounted& counted) : FTree(tree), FCounted(counted) {}

    void Record(std::uint64_t number, const TRecordFacts& facts) override {
        FTree.Record(number, facts);
        if (++FSinceReport == kRecordsPerReport) {
            FSinceReport = 0;
            FCounted({FTree.FoldersRead(), FTree.FilesRead(), FTree.BytesRead()});
        }
    }

private:
    TMftTree& FTree;
    const TMftCounted& FCounted;
    std::uint32_t FSinceReport = 0;
};

} // namespace

bool ScanVolumeTable(platform::IVolumeBytes& volume, TNativeStringView rootKey,
                     const std::vector<std::u16string>& below, platform::TFileCounting counting,
                     const std::atomic<bool>& stop, TFolderSizeTable& table, TMftTypeTables types,
                     const TMftCounted& counted, std::string& why) {
    table.Clear();
    types.Tables.Clear();
    TMftReader reader(volume);
    if (!reader.Open(why)) {
        return false;
    }
    TMftTree tree(counting, reader.UpCase());
    TCountingSink sink(tree, counted);
    if (!reader.ReadAll(sink, stop, why) ||
        !tree.Build(rootKey, below, table, types.Tables, types.KeptFolderFiles, why)) {
        table.Clear();
        types.Tables.Clear();
        return false;
    }
    counted({tree.FoldersSeen(), tree.FilesSeen(), tree.CountedBytes()});
    return true;
}

bool ScanFolderByVolumeTable(const std::filesystem::path& folder, TNativeStringView rootKey,
                             platform::TFileCounting counting, const std::atomic<bool>& stop,
                             TFolderSizeTable& table, TMftTypeTables types,
                             const TMftCounted& counted) {
    std::string why;
    const auto source = platform::FindNtfsVolumeSource(folder, why);
    const auto volume = source ? platform::OpenVolumeBytes(source->Device) : nullptr;
    if (source && !volume) {
        why = "the volume's device cannot be opened";
    } else if (volume && ScanVolumeTable(*volume, rootKey, source->Below, counting, stop, table,
                                         types, counted, why)) {
        return true;
    }
    if (!stop.load(std::memory_order_relaxed)) {
        try {
            AppLog().WriteLog("Scan of " + PathToUtf8(folder) + " walks its folders: " + why,
                              TLogLevel::All);
        } catch (const std::exception&) {
            // A log that cannot be written must not stop the scan.
        }
    }
    return false;
}

} // namespace korvane::ntfs
