#pragma once

#include "platform/SizeMeasure.h"

#include <atomic>
#include <cstdio>
#include <filesystem>

namespace korvane::cli {

// `korvane scan --types`: the files a scan of root counts, by type, as lines or one JSON object.
// Exit code 0 after a finished walk; 130 when `stop` ended it; 1 when its output could not be
// written.
int RunTypes(const std::filesystem::path& root, platform::TFileCounting counting, bool json,
             const std::atomic<bool>& stop, std::FILE* out, std::FILE* err);

} // namespace korvane::cli
