#pragma once

#include "scan/SavedScan.h"
#include "system/DriveInfo.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace korvane {

class TScanner;

enum class TScanItemStatus : std::uint8_t {
    isReadyForScan = 0,
    isScanInProgress = 1,
    isScanDone = 2,
};

// One entry of the drive list as pages hand it to each other. Copies share the drive record and
// the scanner: a copy taken before a rescan keeps reading the scanner it was made with, because a
// rescan makes a new one.
struct TScanItemInfo {
    std::filesystem::path Path;
    PDriveInfo DriveInfo;
    TScanItemStatus Status = TScanItemStatus::isReadyForScan;
    std::shared_ptr<TScanner> Scanner;
    // A scan read from a file rather than made here: done from the start, with no scanner and no
    // drive of this machine.
    std::shared_ptr<const TSavedScan> Saved;
    // The drives page counts by another measure or size limit now than this scan did.
    bool OutOfDate = false;
};

} // namespace korvane
