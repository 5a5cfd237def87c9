#pragma once

#include "base/NativeString.h"
#include "platform/ItemIdentity.h"

#include <cstdint>
#include <optional>

namespace korvane {

// One item of the results page's bin: a folder key or a file path as the page showed it, its size
// in bytes, and what the path named when it was shown, so that the deletion can refuse a path
// that has changed since.
struct TCollectedItem {
    TNativeString Path;
    std::int64_t Size = 0;
    bool IsFolder = false;
    std::optional<platform::TItemIdentity> Identity;
};

} // namespace korvane
