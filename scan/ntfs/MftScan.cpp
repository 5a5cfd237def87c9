#include "scan/ntfs/MftScan.h"

#include "base/TextEncoding.h"
#include "common/AppLog.h"
#include "platform/NtfsVolumeSource.h"
#include "scan/ntfs/MftReader.h"
#include "scan/ntfs/MftTree.h"

namespace korvane::ntfs {

bool ScanVolumeTable(platform::IVolumeBytes& volume, TNativeStringView rootKey,
                     const std::vector<std::u16string>& below, platform::TFileCounting counting,
                     const std::atomic<bool>& stop, TFolderSizeTable& table, TMftTypeTables types,
                     TMftScanCounts& counts, std::string& why) {
    table.Clear();
    types.Tables.Clear();
    TMftReader reader(volume);
    if (!reader.Open(why)) {
        return false;
    }
    TMftTree tree(counting, reader.UpCase());
    if (!reader.ReadAll(tree, stop, why) ||
        !tree.Build(rootKey, below, table, types.Tables, types.KeptFolderFiles, why)) {
        table.Clear();
        types.Tables.Clear();
        return false;
    }
    counts = {tree.FoldersSeen(), tree.FilesSeen(), tree.CountedBytes()};
    return true;
}

bool ScanFolderByVolumeTable(const std::filesystem::path& folder, TNativeStringView rootKey,
                             platform::TFileCounting counting, const std::atomic<bool>& stop,
                             TFolderSizeTable& table, TMftTypeTables types,
                             TMftScanCounts& counts) {
    std::string why;
    const auto source = platform::FindNtfsVolumeSource(folder, why);
    const auto volume = source ? platform::OpenVolumeBytes(source->Device) : nullptr;
    if (source && !volume) {
        why = "the volume's device cannot be opened";
    } else if (volume && ScanVolumeTable(*volume, rootKey, source->Below, counting, stop, table,
                                         types, counts, why)) {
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
