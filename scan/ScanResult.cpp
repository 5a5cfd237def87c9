/*
 * Two read-only results sit behind the factory functions: one holds a finished live scanner and
 * its drive record, the other a scan loaded from a file. Each answers every query from the shared
 * object it holds. A result therefore stays readable for as long as someone holds it, even after
 * the service starts a new scan of the same entry. Source builds a new TResultsSource on every
 * call.
 */
#include "scan/ScanResult.h"

#include "system/DriveList.h"

#include <utility>

namespace korvane {

namespace {

class TFinishedScanResult final : public IScanResult {
public:
    TFinishedScanResult(TScanEntryId entry, std::filesystem::path root,
                        std::shared_ptr<const TScanner> scanner, PDriveInfo drive)
        : FEntry(entry), FRoot(std::move(root)), FScanner(std::move(scanner)),
          FDrive(std::move(drive)) {}

    TScanEntryId Entry() const override { return FEntry; }

    TResultsSource Source() const override {
        TResultsSource source;
        // The scan keys its table by the real path of the folder, which the way the user named
        // it (through a link, say) may not be.
        source.RootPath = FScanner->RootPath().native();
        // Each lambda holds its own shared_ptr to the scanner, so the returned source keeps the
        // scanner alive even after this result is released.
        source.Scan = std::make_shared<TLiveScanSource>(
            [scanner = FScanner](TNativeStringView key) { return scanner->FolderList().Find(key); },
            FScanner->Measure(),
            [scanner = FScanner](TNativeStringView key) { return scanner->FileTypes(key); });
        source.FileSizeLimit = FScanner->FileSizeLimit();
        source.Measure = FScanner->Measure();
        // Without a drive record, which is the case for an added folder, the figures of the drive
        // holding the folder as the user named it are read on every call; FRoot is kept for this
        // alone.
        TDriveInfo drive;
        if (FDrive) {
            drive = *FDrive;
        } else {
            GetDriveInfo(FRoot, drive);
        }
        source.DriveCaption = drive.Caption;
        source.DrivePath = drive.Path.native();
        source.TotalSpace = drive.TotalSpace;
        source.FreeSpace = drive.FreeSpace;
        source.UsedSpace = drive.UsedSpace;
        return source;
    }

    TScanProgress Counts() const override { return FScanner->Progress(); }
    std::int64_t FileSizeLimit() const override { return FScanner->FileSizeLimit(); }
    platform::TSizeMeasure Measure() const override { return FScanner->Measure(); }
    bool IsSaved() const override { return false; }

private:
    TScanEntryId FEntry;
    std::filesystem::path FRoot;
    std::shared_ptr<const TScanner> FScanner;
    PDriveInfo FDrive;
};

class TSavedScanResult final : public IScanResult {
public:
    explicit TSavedScanResult(std::shared_ptr<const TSavedScan> saved) : FSaved(std::move(saved)) {}

    // A saved scan belongs to no entry of the service.
    TScanEntryId Entry() const override { return kNoScanEntry; }

    TResultsSource Source() const override {
        TResultsSource source;
        source.RootPath = FSaved->RootPath();
        // The saved scan is its own scan source; the drive caption, path and space fields stay at
        // their defaults, since it names no drive of this machine.
        source.Scan = FSaved;
        source.FileSizeLimit = FSaved->FileSizeLimit();
        source.Measure = FSaved->Measure();
        return source;
    }

    TScanProgress Counts() const override {
        // The third figure, bytes, is left at zero here.
        return {FSaved->FolderCount(), FSaved->FileCount(), 0};
    }
    std::int64_t FileSizeLimit() const override { return FSaved->FileSizeLimit(); }
    platform::TSizeMeasure Measure() const override { return FSaved->Measure(); }
    bool IsSaved() const override { return true; }

private:
    std::shared_ptr<const TSavedScan> FSaved;
};

} // namespace

PScanResult FinishedScanResult(TScanEntryId entry, std::filesystem::path root,
                               std::shared_ptr<const TScanner> scanner, PDriveInfo drive) {
    return std::make_shared<TFinishedScanResult>(entry, std::move(root), std::move(scanner),
                                                 std::move(drive));
}

PScanResult SavedScanResult(std::shared_ptr<const TSavedScan> saved) {
    return std::make_shared<TSavedScanResult>(std::move(saved));
}

} // namespace korvane
