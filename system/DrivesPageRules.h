#pragma once

#include "system/DriveHealth.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The drawing rules of a drives-page entry, as plain functions of its values: status badge,
// used-space bar, the bouncing segment of a running scan and the button colours. Colours are
// 32-bit ARGB values.
namespace korvane {

struct TBadgeColors {
    std::uint32_t Fill = 0;
    std::uint32_t Stroke = 0;
};

// No badge for an unknown health; green when good, dark gold for a warning, dark red when failing.
std::optional<TBadgeColors> StatusBadgeColors(const TDriveHealth& health);

// How full a drive is, as df's Use%: the used share of what is used plus what the caller may
// still write, in whole percent rounded up, so that only an empty drive shows 0 % and only a
// drive the caller cannot write to any more shows 100 %.
int UsedPercent(std::int64_t usedSpace, std::int64_t freeSpace);

struct TUsedBarStyle {
    std::uint32_t From = 0; // gradient, left to right
    std::uint32_t To = 0;
    std::uint32_t Text = 0;
    // Width of the filled part: the used percent of the bar width, to the nearest pixel (halves
    // to even).
    int FilledWidth = 0;
};

// Above 90 % used red, above 80 % orange to gold, otherwise green.
TUsedBarStyle UsedBarStyle(std::int64_t usedSpace, std::int64_t freeSpace, int barWidth);

// The running-scan animation: the index runs 0..125 and back, one step a tick.
inline constexpr int kProgressIndexMax = 125;
void AdvanceProgress(std::int32_t& index, std::int32_t& direction);

struct TSegment {
    double Left = 0;  // margin from the left end
    double Right = 0; // margin from the right end
};

// Margins of the visible segment at the index: it grows from the left to a quarter of the width,
// travels, then shrinks into the right end.
TSegment ScanProgressSegment(int index, double width);

inline constexpr std::uint32_t kScanningFrom = 0xFF008B8B;
inline constexpr std::uint32_t kScanningTo = 0xFF00FFFF;
inline constexpr std::uint32_t kScanningText = 0xFF939393;

// Five-point gradients of the Scan/View and pop-up buttons: grey while ready, blue when done.
struct TButtonColors {
    std::array<std::uint32_t, 5> Fill;
    std::array<std::uint32_t, 5> Hover;
    std::uint32_t Text;
};
const TButtonColors& ReadyButtonColors();
const TButtonColors& DoneButtonColors();

// The colour of the size limit's label at a track-bar position 0..5.
std::uint32_t FileSizeLimitColor(int step);

// A scan's elapsed time as shown: "0.4 s", "12.3 s", "2 min 5 s", "1 h 3 min"; the decimal
// mark is the current language's.
std::string ElapsedText(std::chrono::milliseconds elapsed);

// A whole number with its digits grouped as the current language groups them: "1 234 567".
std::string GroupedNumber(std::int64_t value);

} // namespace korvane
