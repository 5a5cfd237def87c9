#pragma once

// The scan layer: walking a tree and totalling its folders (Scanner, ScanSession), reading and
// writing saved scans, the results model the results page and `korvane scan` show, deleting what
// the user collected, and the scan service below, which owns the drive list's scans. It is plain
// C++ and may use the system layer (drives, folder choice) and everything under it, never Qt,
// the application's settings or a page.
//
// Hand-over between threads, one rule for every consumer: the service is polled. A scan's worker
// writes only its scanner's atomics; the owner's thread calls Poll(), which takes over what ended
// and says what changed. The GUI polls from the one timer that also animates the running scans,
// the headless command from its wait loop. No worker ever calls into a page, so no page can be
// gone under a call, and nothing is queued that could outlive its receiver.

#include "common/BackgroundValue.h"
#include "platform/SizeMeasure.h"
#include "scan/ScanEntry.h"
#include "scan/ScanResult.h"
#include "scan/ScanSummary.h"
#include "system/DriveInfo.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Where the service keeps what outlives the program: the measure and the folders the user added.
class IScanSettings {
public:
    virtual ~IScanSettings() = default;
    virtual platform::TSizeMeasure Measure() const = 0;
    virtual void SetMeasure(platform::TSizeMeasure measure) = 0;
    virtual std::vector<std::filesystem::path> AddedFolders() const = 0;
    virtual void SetAddedFolders(const std::vector<std::filesystem::path>& folders) = 0;
    // The summary of each root's last finished scan, kept for the next run; settings that keep
    // nothing between runs have none.
    virtual std::optional<TScanSummary> EarlierScan(const std::filesystem::path& /*root*/) const {
        return std::nullopt;
    }
    virtual void RememberScan(const std::filesystem::path& /*root*/,
                              const TScanSummary& /*summary*/) {}
    virtual void ForgetScan(const std::filesystem::path& /*root*/) {}
};

// Settings that live as long as the object: nothing is remembered.
class TScanSettingsInMemory final : public IScanSettings {
public:
    explicit TScanSettingsInMemory(platform::TSizeMeasure measure = platform::kDefaultSizeMeasure)
        : FMeasure(measure) {}
    platform::TSizeMeasure Measure() const override { return FMeasure; }
    void SetMeasure(platform::TSizeMeasure measure) override { FMeasure = measure; }
    std::vector<std::filesystem::path> AddedFolders() const override { return FFolders; }
    void SetAddedFolders(const std::vector<std::filesystem::path>& folders) override {
        FFolders = folders;
    }

private:
    platform::TSizeMeasure FMeasure;
    std::vector<std::filesystem::path> FFolders;
};

// A folder the user chose that cannot become an entry: a scan never enters a folder through this
// link.
struct TFolderRefusal {
    std::filesystem::path Folder;
    std::filesystem::path Link;
};

struct TAddedFolders {
    std::vector<TScanEntryId> Added;
    std::vector<TFolderRefusal> Refused;
};

// What a poll saw.
struct TScanPoll {
    // An entry's scan ended, or a drive's figures were read again.
    bool Changed = false;
    // The result of a rescan asked for through Rescan(), once done: to be shown.
    PScanResult Show;
};

// The outcome of opening a saved scan: a result, or why there is none.
struct TSavedScanOpening {
    PScanResult Result;
    std::string Failure;
};

// The drive list's scans: the drives and added folders, each with its session, the size limit
// and the measure every new scan counts by, saved scans, and rescans. Used from one thread.
class TScanService {
public:
    // Lists the drives, then the folders the settings keep; the settings outlive the service.
    TScanService(const std::vector<TDriveInfo>& drives, IScanSettings& settings);
    // Stops the running scans; the drives' figures still being read are dropped.
    ~TScanService();
    TScanService(const TScanService&) = delete;
    TScanService& operator=(const TScanService&) = delete;

    const std::vector<std::unique_ptr<TScanEntry>>& Entries() const { return FEntries; }
    // Null when no entry has this identity (any more).
    const TScanEntry* Find(TScanEntryId id) const;

    // Adds each folder not listed yet, at the end; one reached through a link is refused. The
    // settings keep the list at once, so that it outlives a program that ends abruptly.
    TAddedFolders AddFolders(const std::vector<std::filesystem::path>& folders);
    // Removes an added folder's entry, stopping its scan; a drive stays. False when none removed.
    bool RemoveFolder(TScanEntryId id);

    std::int64_t FileSizeLimit() const { return FFileSizeLimit; }
    void SetFileSizeLimit(std::int64_t limit) { FFileSizeLimit = limit; }
    platform::TSizeMeasure Measure() const { return FMeasure; }
    // Kept in the settings.
    void SetMeasure(platform::TSizeMeasure measure);
    // Whether new scans may read an NTFS volume's table instead of walking its folders.
    void AllowVolumeTable(bool allow) { FAllowVolumeTable = allow; }
    // The entry's finished scan counted by another limit or measure than new scans do now.
    bool OutOfDate(const TScanEntry& entry) const;
    bool Scanning() const;

    // Starts a new scan of the entry by today's limit and measure; one running is stopped first.
    void Scan(TScanEntryId id);
    // The same, and the next poll after it is done hands its result over to be shown.
    void Rescan(TScanEntryId id);
    void Cancel(TScanEntryId id);
    TScanPoll Poll();

    // Reads a saved scan counted by today's limit and measure, as a live scan would count it.
    // Whatever a hostile file provokes comes back as a failure, never as an exception.
    TSavedScanOpening OpenSavedScan(const std::filesystem::path& file) const;

    // Reads the drives' figures again on a worker of its own (a share may take seconds to
    // answer); a later poll takes them over.
    void RefreshDriveSpace();

private:
    TScanEntry* FindEntry(TScanEntryId id) const;
    bool IsListed(const std::filesystem::path& path) const;
    TScanEntryId AddEntry(std::filesystem::path path, PDriveInfo drive);
    void RememberAddedFolders();
    void RememberScan(const TScanEntry& entry);
    bool TakeDriveSpace();

    IScanSettings& FSettings;
    std::vector<std::unique_ptr<TScanEntry>> FEntries;
    TScanEntryId FLastId = kNoScanEntry;
    std::int64_t FFileSizeLimit = 0;
    platform::TSizeMeasure FMeasure;
    TScanEntryId FShowWhenDone = kNoScanEntry;
    bool FAllowVolumeTable = true;
    struct TDriveSpace {
        std::filesystem::path Root;
        TDriveInfo Read;
    };
    std::optional<TBackgroundValue<std::vector<TDriveSpace>>> FDriveSpace;
};

} // namespace korvane
