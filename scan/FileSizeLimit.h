#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvane {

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
