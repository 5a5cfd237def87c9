#pragma once

#include "platform/SizeMeasure.h"
#include "scan/FileTypeTotals.h"

#include <cstdio>
#include <filesystem>

namespace korvane::cli {

// `korvane scan --types`: the table of file types a finished scan of root counted, as lines or one
// JSON object. Exit code 0; 1 when the output could not be written.
int WriteTypes(const std::filesystem::path& root, platform::TFileCounting counting, bool json,
               const TFileTypeTotals& totals, std::FILE* out, std::FILE* err);

} // namespace korvane::cli
