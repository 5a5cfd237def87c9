#pragma once

#include "common/NativeString.h"
#include "system/DriveInfo.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

namespace korvane {

class TScanner;

enum class TScanItemStatus : std::uint8_t {
    isReadyForScan = 0,
    isScanInProgress = 1,
    isScanDone = 2,
};

// The page the main window shows; the window's own step starts at 0, which names no page.
enum class TCurrentStep : std::uint8_t {
    csWelcome = 1,
    csDrives = 2,
    csResults = 3,
    csDefaultFolders = 4,
    csStorageSense = 5,
    csSuperFetch = 6,
};

// One entry of the drive list. Copies share the drive record and the scanner: a copy taken
// before a rescan keeps reading the scanner it was made with, because a rescan makes a new one.
struct TScanItemInfo {
    std::filesystem::path Path;
    PDriveInfo DriveInfo;
    TScanItemStatus Status = TScanItemStatus::isReadyForScan;
    std::int32_t ProgressIndex = 0;
    std::int32_t ProgressDirection = 1;
    std::shared_ptr<TScanner> Scanner;
};

// A (path, size) pair of the results lists; an empty Key stands for the "Smaller objects..." slice.
struct TPathSize {
    TNativeString Key;
    std::int64_t Value = 0;
};

class ITranslation {
public:
    virtual ~ITranslation() = default;
    // Sets every caption again from the current language.
    virtual void UpdateTranslation() = 0;
};

class IMinSize {
public:
    virtual ~IMinSize() = default;
    // The page's minimum size as (width, height).
    virtual std::pair<int, int> GetMinSize() const = 0;
};

// The six positions of the minimum-file-size control. A file counts only when its size is
// strictly greater than the limit of the chosen position.
inline constexpr int kFileSizeLimitSteps = 6;

struct TFileSizeLimitStep {
    std::string_view Label;
    std::int64_t Limit;
};

inline constexpr std::array<TFileSizeLimitStep, kFileSizeLimitSteps> kFileSizeLimitStepTable{{
    {"OFF", 0},
    {"Tiny (>64Kb)", 65536},
    {"Small (>512Kb)", 524288},
    {"Medium (>1Mb)", 1048576},
    {"Large (>32Mb)", 33554432},
    {"Huge (>128Mb)", 134217728},
}};

// Positions outside 0..5 are clamped to the nearest end.
constexpr std::int64_t FileSizeLimitOfStep(int step) {
    step = step < 0 ? 0 : (step >= kFileSizeLimitSteps ? kFileSizeLimitSteps - 1 : step);
    return kFileSizeLimitStepTable[static_cast<std::size_t>(step)].Limit;
}

// The untranslated label of a position, clamped like FileSizeLimitOfStep.
constexpr std::string_view FileSizeLimitLabelOfStep(int step) {
    step = step < 0 ? 0 : (step >= kFileSizeLimitSteps ? kFileSizeLimitSteps - 1 : step);
    return kFileSizeLimitStepTable[static_cast<std::size_t>(step)].Label;
}

} // namespace korvane
