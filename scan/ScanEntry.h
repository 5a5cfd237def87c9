#pragma once

#include "scan/ScanResult.h"
#include "scan/ScanSession.h"
#include "scan/ScanSummary.h"
#include "system/DriveInfo.h"

#include <filesystem>
#include <optional>

namespace korvane {

class TScanService;

// One entry of the scan service: a drive of this machine or a folder the user added, its scan
// session and the result of its last finished scan. Changed only by the service, on its owner's
// thread; pages read it to render a row.
class TScanEntry {
public:
    TScanEntry(TScanEntryId id, std::filesystem::path path, PDriveInfo drive)
        : FId(id), FDrive(std::move(drive)), FSession(std::move(path)) {}
    TScanEntry(const TScanEntry&) = delete;
    TScanEntry& operator=(const TScanEntry&) = delete;

    TScanEntryId Id() const { return FId; }
    const std::filesystem::path& Path() const { return FSession.Root(); }
    // The drive's record, null for an added folder. Figures read again replace the record rather
    // than change it, so one handed out stays as it was.
    const PDriveInfo& Drive() const { return FDrive; }
    bool IsDrive() const { return FDrive != nullptr; }
    const TScanSession& Session() const { return FSession; }
    TScanItemStatus Status() const { return FSession.Status(); }
    // The last finished scan; null while none is, and once a new scan starts.
    const PScanResult& Result() const { return FResult; }
    // What the entry's last scan found in an earlier run of the program: a record to show, never
    // a result. Gone once the entry is scanned in this run, even when that scan is cancelled.
    const std::optional<TScanSummary>& EarlierScan() const { return FEarlierScan; }

private:
    friend class TScanService;

    TScanEntryId FId;
    PDriveInfo FDrive;
    TScanSession FSession;
    PScanResult FResult;
    std::optional<TScanSummary> FEarlierScan;
};

} // namespace korvane
