#pragma once

#include "platform/SizeMeasure.h"
#include "scan/FileTypeTotals.h"
#include "scan/FolderSizeTable.h"
#include "scan/ScanFileTypes.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>

namespace korvane {

// How a scan made its table: by walking the folders, or from the master file table of the NTFS
// volume that holds them, which gives the same table many times faster.
enum class TScanMethod : std::uint8_t { Walk, VolumeTable };

struct TScanProgress {
    std::int64_t Folders = 0;
    std::int64_t Files = 0;
    std::int64_t Bytes = 0;

    bool operator==(const TScanProgress&) const = default;
};

// Totals, on a worker thread of its own, the bytes of every folder of one tree: each counted file
// (a regular file strictly larger than the limit) adds its size to its folder and to every folder
// above it, up to the top of the file system, above the scan root too. A folder without a counted
// file below it has no key. The walk never follows a link and never leaves the root's file system.
// By allocated size, a file with several names counts once, in the first folder the walk lists
// it in. The counted files are also totalled by type, for the root and for the folders below it
// with many files (TScanFileTypes).
//
// One scanner serves one scan. Whoever starts it may stop it; everyone else waits for ScanDone()
// and then reads the table and the limit, never before.
class TScanner {
public:
    TScanner();
    // Stops a running walk and waits for its worker.
    ~TScanner();
    TScanner(const TScanner&) = delete;
    TScanner& operator=(const TScanner&) = delete;

    // Starts the walk of aPath and returns at once. Calls after the first do nothing.
    void Scan(const std::filesystem::path& aPath, std::int64_t aFileSizeLimit,
              platform::TSizeMeasure aMeasure = platform::TSizeMeasure::Length);
    // Before Scan: whether the scan may read the volume's table where it can (it may unless told).
    void AllowVolumeTable(bool allow) { FAllowVolumeTable = allow; }
    // Before Scan: a folder below the root keeps its table of file types when its subtree holds
    // at least this many counted files.
    void KeepFolderTypesFrom(std::int64_t files) { FKeptFolderFiles = files; }
    // Asks the worker to wind down; it does within one folder listing. ScanDone() stays false.
    void Stop();
    // Blocks until the worker has ended; only the thread that called Scan may wait.
    void Wait();

    // True once the walk ended without a stop request; the table is complete from then on.
    bool ScanDone() const { return FScanDone.load(std::memory_order_acquire); }
    bool Stopped() const { return FStopped.load(std::memory_order_relaxed); }
    // True when the worker ended on an unexpected error (out of memory); ScanDone() stays false.
    bool Failed() const { return FFailed.load(std::memory_order_acquire); }
    // Read once ScanDone(): true when the root does not exist, is not a folder, is a link or
    // cannot be opened. The table is then empty.
    bool RootNotEntered() const { return FRootNotEntered.load(std::memory_order_relaxed); }
    std::int64_t FileSizeLimit() const { return FFileSizeLimit; }
    // Read once ScanDone().
    TScanMethod Method() const { return FMethod; }
    platform::TSizeMeasure Measure() const { return FMeasure; }
    // The real path the walk started from, which keys the table: the path given with links on
    // the way and dot components resolved. Valid once ScanDone().
    const std::filesystem::path& RootPath() const { return FRootPath; }
    const TFolderSizeTable& FolderList() const { return FFolderList; }
    // Read once ScanDone(): the file types of the folder with this canonical key, when the scan
    // kept a table for it; the root always has one.
    std::optional<TFileTypeTotals> FileTypes(TNativeStringView key) const;
    const TScanFileTypes& FileTypeTables() const { return FFileTypes; }
    // Folders entered, regular files seen and bytes counted so far; callable from any thread.
    // While the volume's table is read they are those of the whole volume's records read so far,
    // and become the root's own when the table is done.
    TScanProgress Progress() const;

private:
    class TTableBuilder;

    void Run(const std::filesystem::path& root);
    bool ReadVolumeTable(const std::filesystem::path& absolute, const TNativeString& rootKey);

    std::int64_t FFileSizeLimit = 0;
    platform::TSizeMeasure FMeasure = platform::TSizeMeasure::Length;
    bool FStarted = false;
    bool FAllowVolumeTable = true;
    std::int64_t FKeptFolderFiles = TScanFileTypes::kKeptFolderFiles;
    TScanMethod FMethod = TScanMethod::Walk;
    std::atomic<bool> FScanDone{false};
    std::atomic<bool> FStopped{false};
    std::atomic<bool> FFailed{false};
    std::atomic<bool> FRootNotEntered{false};
    TFolderSizeTable FFolderList;
    TScanFileTypes FFileTypes;
    std::filesystem::path FRootPath;
    std::atomic<std::int64_t> FFolders{0};
    std::atomic<std::int64_t> FFiles{0};
    std::atomic<std::int64_t> FBytes{0};
    std::thread FWorker;
};

} // namespace korvane
