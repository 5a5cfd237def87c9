#pragma once

#include "base/NativeString.h"

#include <cstdint>

namespace korvane {

// A (path, size) pair of the results lists; an empty Key stands for the "Smaller objects..." slice.
struct TPathSize {
    TNativeString Key;
    std::int64_t Value = 0;
};

} // namespace korvane
