#pragma once

#include "base/NativeString.h"
#include "platform/SizeMeasure.h"
#include "scan/PathSize.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace korvane {

// The files of one type: those whose names end in one extension.
struct TFileTypeRow {
    // Without its dot, as the name has it (folded to lower case on Windows, where case does not
    // tell files apart); empty for the files without an extension.
    TNativeString Extension;
    std::int64_t Bytes = 0;
    std::int64_t Files = 0;
    // Its biggest files, the biggest first, as many as were asked for: absolute paths and the
    // bytes each counted.
    std::vector<TPathSize> Biggest;
};

struct TFileTypeTotals {
    // By bytes, the most first; equal ones by extension.
    std::vector<TFileTypeRow> Rows;
    std::int64_t Bytes = 0;
    std::int64_t Files = 0;
    // The root does not exist, is not a folder, is a link or cannot be opened.
    bool RootNotEntered = false;
    bool Stopped = false;
};

// A name's extension as the table keys it: what follows its last dot, unless that dot starts the
// name (".profile" has none) or ends it.
TNativeString FileTypeOf(TNativeStringView name);

// Totals the regular files under root by type, counting what a scan with the same counting
// counts: files strictly larger than the limit, by its measure; by allocated size a file with
// several names once. The walk follows the scan's rules (no link followed, no other file system
// entered), so the table's bytes add up to the scan's total of root. Each row keeps up to
// biggestPerType of its files.
TFileTypeTotals CountFileTypes(const std::filesystem::path& root, platform::TFileCounting counting,
                               const std::atomic<bool>& stop, std::size_t biggestPerType = 0);

} // namespace korvane
