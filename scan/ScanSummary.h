#pragma once

#include "platform/SizeMeasure.h"

#include <cstdint>
#include <string>

namespace korvane {

// What a finished scan found, kept after the program ends so that the drives page can say what
// the last scan of an entry found in an earlier run. It is a record only: nothing can be viewed
// or deleted from it without a new scan.
struct TScanSummary {
    std::int64_t Bytes = 0;
    std::int64_t Files = 0;
    std::int64_t Folders = 0;
    // When the scan ended, local wall-clock time as "yyyy-mm-dd hh:nn".
    std::string FinishedAt;
    platform::TSizeMeasure Measure = platform::kDefaultSizeMeasure;
    std::int64_t FileSizeLimit = 0;

    bool operator==(const TScanSummary&) const = default;
};

} // namespace korvane
