#pragma once

#include <cstdint>

namespace korvane {

// Sizes read from a volume's table are taken as they come: a damaged table may give any size,
// and a total of them must stop at the largest value rather than overflow.
inline std::int64_t SaturatingSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

inline void AddSaturating(std::int64_t& total, std::int64_t bytes) {
    total = SaturatingSum(total, bytes);
}

} // namespace korvane
