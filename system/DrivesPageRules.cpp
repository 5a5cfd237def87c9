/*
 * Turns a drives-page entry's values into plain drawing values: badge colours from the health
 * severity, a used-space bar whose colour and width follow the used percent, and a bouncing scan
 * segment. AdvanceProgress moves the animation index one step each tick, and ScanProgressSegment
 * turns that index into margins. The text helpers format elapsed times and grouped numbers for the
 * current language.
 */
#include "system/DrivesPageRules.h"

#include "common/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {

std::optional<TBadgeColors> StatusBadgeColors(const TDriveHealth& health) {
    if (!health.Known()) {
        return std::nullopt;
    }
    switch (health.Severity) {
    case THealthSeverity::Good:
        return TBadgeColors{0xFF008000, 0xFF90EE90};
    case THealthSeverity::Failing:
        return TBadgeColors{0xFF8B0000, 0xFFFFB6C1};
    case THealthSeverity::Warning:
        break;
    }
    // Warning, and any severity outside the three cases, ends here in gold.
    return TBadgeColors{0xFFB8860B, 0xFFFFD700};
}

int UsedPercent(std::int64_t usedSpace, std::int64_t freeSpace) {
    // Nothing used, or a negative used size, shows 0 %.
    if (usedSpace <= 0) {
        return 0;
    }
    const auto used = static_cast<std::uint64_t>(usedSpace);
    // Negative free space counts as none, which makes any used drive show 100 %.
    const auto whole = used + static_cast<std::uint64_t>(std::max<std::int64_t>(freeSpace, 0));
    // This is an exact integer ceiling while used × 100 fits in 64 bits. For example, used 1 and
    // free 999 give 100 / 1000, which is 0 with a remainder, so the result is 1 %. Larger values
    // go through long double.
    if (used <= std::numeric_limits<std::uint64_t>::max() / 100) {
        const auto hundredfold = used * 100;
        return static_cast<int>(hundredfold / whole + (hundredfold % whole != 0 ? 1 : 0));
    }
    return static_cast<int>(std::ceil(static_cast<long double>(used) * 100 / whole));
}

TUsedBarStyle UsedBarStyle(std::int64_t usedSpace, std::int64_t freeSpace, int barWidth) {
    const int percent = UsedPercent(usedSpace, freeSpace);
    TUsedBarStyle style;
    // Red from 91 % up, orange from 81 to 90 %, green otherwise; FilledWidth is filled in below.
    if (percent > 90) {
        style = {0xFF8B0000, 0xFFFF0000, 0xFFFF0000, 0};
    } else if (percent > 80) {
        style = {0xFFFF8C00, 0xFFFFD700, 0xFFFF8C00, 0};
    } else {
        style = {0xFF008000, 0xFF00FF00, 0xFF939393, 0};
    }
    // nearbyint rounds in the current rounding mode, halves to even by default: 25 % of a 10-pixel
    // bar is 2.5, giving 2.
    style.FilledWidth = static_cast<int>(std::nearbyint(percent * barWidth / 100.0));
    return style;
}

void AdvanceProgress(std::int32_t& index, std::int32_t& direction) {
    index += direction;
    // Stepping past either end clamps and turns back. From 125 going up, the next tick stays at
    // 125 with direction -1, so each end is shown for two ticks.
    if (index > kProgressIndexMax) {
        index = kProgressIndexMax;
        direction = -1;
    } else if (index < 0) {
        index = 0;
        direction = 1;
    }
}

// At index 0 the segment is empty at the left; at 25 it spans the first quarter. From 25 to 100
// both margins move together, so the width stays a quarter. At 125 the left margin is the whole
// width and the segment vanishes.
TSegment ScanProgressSegment(int index, double width) {
    const double i = index;
    if (index <= 25) {
        return {0, width * (1 - i / 100)};
    }
    if (index <= 100) {
        return {width * (i - 25) / 100, width * (1 - i / 100)};
    }
    return {width * (i - 25) / 100, 0};
}

const TButtonColors& ReadyButtonColors() {
    static const TButtonColors colors{{0xFF6B747E, 0xFF717B85, 0xFF79848F, 0xFF838E9A, 0xFF8894A1},
                                      {0xFF828B95, 0xFF868F99, 0xFF8E97A0, 0xFF9BA2AB, 0xFF9FA9B5},
                                      0xFF1F1F1F};
    return colors;
}

const TButtonColors& DoneButtonColors() {
    static const TButtonColors colors{{0xFF567FD1, 0xFF5178C6, 0xFF4C70B9, 0xFF4567A9, 0xFF4364A4},
                                      {0xFF568CD1, 0xFF5185C6, 0xFF4C80B9, 0xFF4576A9, 0xFF4370A4},
                                      0xFFDDDDDD};
    return colors;
}

std::uint32_t FileSizeLimitColor(int step) {
    constexpr std::array<std::uint32_t, 6> colors{0xFFAAAAAA, 0xFF90EE90, 0xFFFFD700,
                                                  0xFFFF8C00, 0xFFFF4500, 0xFFFF0000};
    // A step outside 0..5 gets the grey of step 0.
    return step >= 0 && step < 6 ? colors[static_cast<std::size_t>(step)] : colors[0];
}

std::string ElapsedText(std::chrono::milliseconds elapsed) {
    // Negative durations show as zero.
    const auto ms = elapsed.count() < 0 ? 0 : elapsed.count();
    if (ms < 60'000) {
        // Tenths are rounded half up: 349 ms gives 3 tenths, "0.3 s".
        const auto tenths = (ms + 50) / 100;
        return LocalTenths(tenths) + " s";
    }
    // From a minute on, seconds are rounded half up: 125 400 ms gives "2 min 5 s". From an hour
    // on, the seconds are dropped: 3 780 000 ms gives "1 h 3 min".
    const auto seconds = (ms + 500) / 1000;
    if (seconds < 3600) {
        return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    }
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
}

std::string GroupedNumber(std::int64_t value) {
    return LocalNumber(value);
}

} // namespace korvane
