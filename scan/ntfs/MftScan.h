#pragma once

#include "base/NativeString.h"
#include "platform/SizeMeasure.h"
#include "platform/VolumeBytes.h"
#include "scan/FolderSizeTable.h"
#include "scan/ScanFileTypes.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korvane::ntfs {

struct TMftScanCounts {
    std::int64_t Folders = 0;
    std::int64_t Files = 0;
    std::int64_t Bytes = 0;

    bool operator==(const TMftScanCounts&) const = default;
};

// Where a scan of the volume's table puts its file types, and from how many counted files below it
// a folder keeps a table of its own.
struct TMftTypeTables {
    TScanFileTypes& Tables;
    std::int64_t KeptFolderFiles = TScanFileTypes::kKeptFolderFiles;
};

// Told the counts of a table scan as it goes: while the records pass by, those of the whole
// volume read so far (the scan root is known to hold a record only once all are read); at the
// end, the root's own, which are what a walk of it counts.
using TMftCounted = std::function<void(const TMftScanCounts&)>;

// Fills the table of a scan of one folder of an NTFS volume from the volume's master file table:
// the folder reached from the volume's top folder through the names `below`, keyed rootKey, with
// the folders above it keyed as the walk keys them, and its file types as the walk would total
// them. False with the reason when the volume is not NTFS, its table does not hold together, the
// folder is not found, or stop was asked; the tables are then cleared.
bool ScanVolumeTable(platform::IVolumeBytes& volume, TNativeStringView rootKey,
                     const std::vector<std::u16string>& below, platform::TFileCounting counting,
                     const std::atomic<bool>& stop, TFolderSizeTable& table, TMftTypeTables types,
                     const TMftCounted& counted, std::string& why);

// The same for a folder given by its real path, where this process may read the bytes of the NTFS
// volume that holds it; otherwise, or when the table does not hold together, false, and the
// day's log says why.
bool ScanFolderByVolumeTable(const std::filesystem::path& folder, TNativeStringView rootKey,
                             platform::TFileCounting counting, const std::atomic<bool>& stop,
                             TFolderSizeTable& table, TMftTypeTables types,
                             const TMftCounted& counted);

} // namespace korvane::ntfs
