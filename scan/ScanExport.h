#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace korvane {

struct TExportResult {
    enum class TStatus : std::uint8_t {
        Finished,
        Stopped,
        // The root does not exist, is not a folder, is a link or cannot be opened.
        RootNotEntered,
        // The output refused a write.
        WriteFailed,
    };
    TStatus Status = TStatus::Finished;
    std::error_code RootError;
    std::int64_t Folders = 0;
    std::int64_t Files = 0;
};

// Where the export goes, a piece at a time; false stops the export.
using TExportWrite = std::function<bool(std::string_view text)>;

// Walks the tree under root (its real path, which names it in the file) by the scan's rules and
// writes it as it goes in ncdu's JSON export format, version 1.2, which ncdu and gdu read: the
// metadata, then every folder and regular file with its sizes and identity, links and other
// non-regular entries marked "notreg", folders that could not be read marked read_error and
// folders on another file system or behind a mount point marked excluded, not entered. Names are
// written as their bytes are, with JSON escapes only where JSON needs them. The tree is walked by
// as many walkers as a scan's, and written in the order of one walk as the walk goes; what the
// walkers keep ahead of the writing is bounded, so memory does not grow with the tree. The stop
// flag is looked at before each folder is written.
TExportResult ExportScan(const std::filesystem::path& root, const std::atomic<bool>& stop,
                         const TExportWrite& write);

} // namespace korvane
