/*
 * Holds the drive list: one entry per drive and per added folder, each with its scan session,
 * numbered by an id that only grows. Scan, Rescan and Cancel act on a session. Poll, called from
 * the owner's thread, takes over scans that ended, builds their results, records their summaries
 * in the settings and hands over a requested rescan's result. Drive figures are refreshed on a
 * background value and taken over by the next Poll. Duplicate folders are detected by comparing
 * normalized path keys.
 */
#include "scan/ScanService.h"

#include "base/DateTime.h"
#include "platform/LocalClock.h"
#include "platform/PathForms.h"
#include "system/DriveList.h"
#include "system/FolderChoice.h"

#include <algorithm>
#include <cwctype>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

namespace korvane {

namespace {

// A folder as the list compares it: without a trailing delimiter, letter case compared as the
// system's file systems compare it.
TNativeString ListKey(const std::filesystem::path& path) {
    TNativeString key = path.native();
    // The size check keeps a lone root delimiter, so "/" stays "/", while "/data/" becomes
    // "/data".
    while (key.size() > 1 && platform::path_forms::IsNativeDelimiter(key.back())) {
        key.pop_back();
    }
    // On systems whose names ignore case, "C:\Data\" and "c:\data" both become "C:\DATA".
    if constexpr (platform::path_forms::kNativeNamesIgnoreCase) {
        std::transform(key.begin(), key.end(), key.begin(), [](TNativeChar c) {
            return static_cast<TNativeChar>(std::towupper(static_cast<std::wint_t>(c)));
        });
    }
    return key;
}

} // namespace

TScanService::TScanService(const std::vector<TDriveInfo>& drives, IScanSettings& settings)
    : FSettings(settings), FMeasure(settings.Measure()) {
    // Drives are listed first, so an added folder that equals a drive root is dropped as already
    // listed.
    for (const auto& drive : drives) {
        if (!IsListed(drive.Path)) {
            AddEntry(drive.Path, std::make_shared<TDriveInfo>(drive));
        }
    }
    for (auto& folder : settings.AddedFolders()) {
        if (!folder.empty() && !IsListed(folder)) {
            AddEntry(std::move(folder), nullptr);
        }
    }
}

TScanService::~TScanService() = default;

const TScanEntry* TScanService::Find(TScanEntryId id) const {
    return FindEntry(id);
}

TScanEntry* TScanService::FindEntry(TScanEntryId id) const {
    const auto found = std::find_if(FEntries.begin(), FEntries.end(),
                                    [id](const auto& entry) { return entry->Id() == id; });
    return found == FEntries.end() ? nullptr : found->get();
}

bool TScanService::IsListed(const std::filesystem::path& path) const {
    const auto key = ListKey(path);
    return std::any_of(FEntries.begin(), FEntries.end(),
                       [&key](const auto& entry) { return ListKey(entry->Path()) == key; });
}

TScanEntryId TScanService::AddEntry(std::filesystem::path path, PDriveInfo drive) {
    // FLastId starts at kNoScanEntry and is raised before use, so the first id is 1; ids are never
    // lowered, so a removed entry's id is not reused.
    FEntries.push_back(std::make_unique<TScanEntry>(++FLastId, std::move(path), std::move(drive)));
    // A fresh entry shows the summary the settings kept from an earlier run, if any.
    FEntries.back()->FEarlierScan = FSettings.EarlierScan(FEntries.back()->Path());
    return FLastId;
}

// Kept at once, for the next run to show beside the entry.
void TScanService::RememberScan(const TScanEntry& entry) {
    const auto& scanner = entry.Session().Scanner();
    if (!scanner) {
        return;
    }
    const auto counted = entry.Session().Progress();
    const auto now = platform::LocalNow();
    // The summary's time text is the date plus the first five characters of the formatted time.
    FSettings.RememberScan(
        entry.Path(), TScanSummary{counted.Bytes, counted.Files, counted.Folders,
                                   FormatDate(DateOf(now)) + " " + FormatTime(now).substr(0, 5),
                                   scanner->Measure(), scanner->FileSizeLimit()});
}

TAddedFolders TScanService::AddFolders(const std::vector<std::filesystem::path>& folders) {
    TAddedFolders outcome;
    for (const auto& folder : folders) {
        // Refused here rather than left to a scan that could never enter the folder.
        if (auto link = LinkOnTheWay(folder)) {
            outcome.Refused.push_back({folder, std::move(*link)});
            continue;
        }
        // An empty or already listed folder is skipped quietly, ending up in neither Added nor
        // Refused.
        if (!folder.empty() && !IsListed(folder)) {
            outcome.Added.push_back(AddEntry(folder, nullptr));
        }
    }
    if (!outcome.Added.empty()) {
        RememberAddedFolders();
    }
    return outcome;
}

// The result of a finished scan lives on while the results page still shows it.
bool TScanService::RemoveFolder(TScanEntryId id) {
    const auto found = std::find_if(FEntries.begin(), FEntries.end(), [id](const auto& entry) {
        // Only added folders match, so asking to remove a drive's id returns false.
        return entry->Id() == id && !entry->IsDrive();
    });
    if (found == FEntries.end()) {
        return false;
    }
    if (FShowWhenDone == id) {
        FShowWhenDone = kNoScanEntry;
    }
    FSettings.ForgetScan((*found)->Path());
    // Erasing destroys the entry together with its session, whose destructor cancels a running
    // scan.
    FEntries.erase(found);
    RememberAddedFolders();
    return true;
}

void TScanService::RememberAddedFolders() {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : FEntries) {
        if (!entry->IsDrive()) {
            folders.push_back(entry->Path());
        }
    }
    FSettings.SetAddedFolders(folders);
}

void TScanService::SetMeasure(platform::TSizeMeasure measure) {
    FMeasure = measure;
    FSettings.SetMeasure(measure);
}

bool TScanService::OutOfDate(const TScanEntry& entry) const {
    const auto& result = entry.Result();
    // An entry with no result is never out of date.
    return result && (result->FileSizeLimit() != FFileSizeLimit || result->Measure() != FMeasure);
}

bool TScanService::Scanning() const {
    return std::any_of(FEntries.begin(), FEntries.end(), [](const auto& entry) {
        return entry->Session().State() == TScanState::ssScanning;
    });
}

void TScanService::Scan(TScanEntryId id) {
    if (auto* entry = FindEntry(id)) {
        // The old result and the earlier run's summary are dropped so that neither is shown beside
        // the new scan.
        entry->FResult.reset();
        entry->FEarlierScan.reset();
        entry->FSession.Start(FFileSizeLimit, FMeasure, FAllowVolumeTable);
    }
}

void TScanService::Rescan(TScanEntryId id) {
    if (FindEntry(id) != nullptr) {
        Scan(id);
        // Only one entry can wait to be shown; a later Rescan of another entry replaces this one.
        FShowWhenDone = id;
    }
}

void TScanService::Cancel(TScanEntryId id) {
    if (auto* entry = FindEntry(id)) {
        entry->FSession.Cancel();
    }
    // This is cleared even when no entry has the id.
    if (FShowWhenDone == id) {
        FShowWhenDone = kNoScanEntry;
    }
}

TScanPoll TScanService::Poll() {
    TScanPoll poll;
    // Drive figures are taken first, so one poll reports both kinds of change.
    poll.Changed = TakeDriveSpace();
    for (const auto& entry : FEntries) {
        // Session Poll is true only when the state changed, so each ended scan is handled once.
        if (!entry->FSession.Poll()) {
            continue;
        }
        poll.Changed = true;
        const bool done = entry->Session().State() == TScanState::ssDone;
        if (done) {
            entry->FResult = FinishedScanResult(entry->Id(), entry->Path(),
                                                entry->Session().Scanner(), entry->Drive());
            RememberScan(*entry);
        }
        // The wait ends on a failure too, but only a done scan is handed over to be shown.
        if (entry->Id() == FShowWhenDone) {
            FShowWhenDone = kNoScanEntry;
            if (done) {
                poll.Show = entry->Result();
            }
        }
    }
    return poll;
}

TSavedScanOpening TScanService::OpenSavedScan(const std::filesystem::path& file) const {
    TSavedScanOpening opening;
    try {
        opening.Result = SavedScanResult(TSavedScan::Load(file, FFileSizeLimit, FMeasure));
    } catch (const TSavedScanError& error) {
        opening.Failure = error.Message();
    } catch (const std::system_error& error) {
        opening.Failure = error.code().message();
    } catch (const std::bad_alloc&) {
        // Running out of memory while reading the file is reported as the system's message for
        // that condition.
        opening.Failure = std::make_error_code(std::errc::not_enough_memory).message();
    } catch (const std::exception& error) {
        // Whatever else a hostile file provokes is refused here, never left to end the program.
        opening.Failure = error.what();
    }
    return opening;
}

void TScanService::RefreshDriveSpace() {
    std::vector<std::filesystem::path> roots;
    for (const auto& entry : FEntries) {
        if (entry->IsDrive()) {
            roots.push_back(entry->Path());
        }
    }
    // The lambda gets its own copy of the roots, so the worker touches no entry; a call while an
    // earlier read is pending replaces that pending value.
    FDriveSpace.emplace([roots = std::move(roots)] {
        std::vector<TDriveSpace> drives(roots.size());
        for (std::size_t i = 0; i < roots.size(); ++i) {
            drives[i].Root = roots[i];
            GetDriveInfo(roots[i], drives[i].Read);
        }
        return drives;
    });
}

// Figures read for a root are taken over by the drive entry of that root, if it still has one
// with figures; an entry that could not be read keeps its old ones.
bool TScanService::TakeDriveSpace() {
    auto drives = FDriveSpace ? FDriveSpace->Take() : std::nullopt;
    if (!drives) {
        return false;
    }
    // Reset once taken, so later polls do not look again until the next refresh.
    FDriveSpace.reset();
    bool changed = false;
    for (const auto& [root, read] : *drives) {
        for (const auto& entry : FEntries) {
            if (entry->IsDrive() && read.TotalSpace > 0 && entry->Path() == root) {
                // A new record is made rather than the old one changed, because results and copies
                // of list items share the old record and keep its figures.
                auto drive = std::make_shared<TDriveInfo>(*entry->Drive());
                drive->TotalSpace = read.TotalSpace;
                drive->UsedSpace = read.UsedSpace;
                drive->FreeSpace = read.FreeSpace;
                entry->FDrive = std::move(drive);
                changed = true;
            }
        }
    }
    return changed;
}

} // namespace korvane
