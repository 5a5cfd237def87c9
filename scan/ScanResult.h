#pragma once

#include "platform/SizeMeasure.h"
#include "scan/ResultsModel.h"
#include "scan/SavedScan.h"
#include "scan/Scanner.h"
#include "system/DriveInfo.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace korvane {

// Names an entry of the scan service for as long as the service lives; never reused.
using TScanEntryId = std::uint64_t;
inline constexpr TScanEntryId kNoScanEntry = 0;

// A scan as the results are shown for it: a finished scan of this machine or a saved one read
// from a file. Read-only and shared: the results page and the headless command hold it while the
// entry it came from scans again, since a new scan makes a new result. Two results are the same
// scan exactly when they are the same object.
class IScanResult {
public:
    virtual ~IScanResult() = default;
    // The entry of the scan service the scan was made for; kNoScanEntry for a saved scan and for
    // a scan made outside the service.
    virtual TScanEntryId Entry() const = 0;
    // What the results model shows. Assembled here for every consumer, so that the page and the
    // command show one scan alike.
    virtual TResultsSource Source() const = 0;
    // Folders below the root, files counted and their bytes.
    virtual TScanProgress Counts() const = 0;
    virtual std::int64_t FileSizeLimit() const = 0;
    virtual platform::TSizeMeasure Measure() const = 0;
    // A saved scan names folders that are not this machine's of now: nothing may be deleted.
    virtual bool IsSaved() const = 0;
};

using PScanResult = std::shared_ptr<const IScanResult>;

// A finished scan of root, the folder as the user named it. Its figures are those of drive when
// given (an entry for a drive), else of the drive root lies on, read when the source is asked for.
PScanResult FinishedScanResult(TScanEntryId entry, std::filesystem::path root,
                               std::shared_ptr<const TScanner> scanner, PDriveInfo drive);
// A saved scan: no drive of this machine, nothing deleted.
PScanResult SavedScanResult(std::shared_ptr<const TSavedScan> saved);

} // namespace korvane
