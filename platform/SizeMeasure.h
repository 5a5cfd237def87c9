#pragma once

#include "base/NativeString.h"
#include "platform/ItemIdentity.h"

#include <cstdint>

namespace korvane::platform {

// What a file's size means. The length is what the file holds and what a copy of it takes; the
// allocated size is what the volume gives it: whole blocks, less for a sparse file, more for many
// small ones. Only the allocated size tells what a deletion frees.
enum class TSizeMeasure : std::uint8_t { Length, Allocated };

// The measure a user of the system expects until choosing: on Linux what files occupy, as du and
// ncdu count; on Windows the length, as Explorer shows it first.
#ifdef _WIN32
inline constexpr TSizeMeasure kDefaultSizeMeasure = TSizeMeasure::Length;
#else
inline constexpr TSizeMeasure kDefaultSizeMeasure = TSizeMeasure::Allocated;
#endif

// Which regular files count, and by which measure: those strictly larger than the limit.
struct TFileCounting {
    // Implicit, so that a bare limit still means "by length", as it always did.
    TFileCounting(std::int64_t limit = 0, TSizeMeasure measure = TSizeMeasure::Length)
        : Limit(limit), Measure(measure) {}

    std::int64_t Limit;
    TSizeMeasure Measure;
};

// A counted file with more than one name. By allocated size it counts once per walk, wherever it
// is seen first; the walk leaves that choice to whoever receives it.
struct TLinkedFile {
    TItemIdentity Identity;
    std::int64_t Bytes = 0;
    // The name it was seen by, valid while it is being reported: the type it counts as.
    TNativeStringView Name;
};

} // namespace korvane::platform
