#pragma once

#include "app/cli/HeadlessCommands.h"

#include <cstdio>
#include <string_view>

namespace korvane::cli {

inline constexpr std::string_view kScanUsage =
    "scan [--min-size-step 0-5] [--disk-usage | --apparent-size] [--walk] [--json] "
    "[--open SUBFOLDER] PATH";
// The same command on a saved scan, and making one.
inline constexpr std::string_view kScanImportUsage =
    "scan [--min-size-step 0-5] [--disk-usage | --apparent-size] [--json] [--open SUBFOLDER] "
    "--import FILE";
inline constexpr std::string_view kScanExportUsage = "scan --export FILE PATH";
// The table of file types instead of the level.
inline constexpr std::string_view kScanTypesUsage =
    "scan --types [--min-size-step 0-5] [--disk-usage | --apparent-size] [--json] PATH";

// Scans the folder the system reaches for PATH (a link named last is refused) and prints its
// total and biggest subfolders, or those of SUBFOLDER below it, or with --json the whole
// folder-size table as one object. Files count by what they occupy on disk (--disk-usage) or by
// their lengths (--apparent-size); without either, by the system's default measure. On an NTFS
// volume whose bytes this process may read, the table comes from the volume's master file table
// unless --walk asks for the folder walk; the summary line and the JSON say which ("mft" or
// "walk"). Exit code 0
// after a finished scan; 2 for a bad command line, a PATH that is not a readable folder, or a
// SUBFOLDER that is not a folder of the scan; 130 when Ctrl-C stopped the scan; 1 when the scan
// failed or its output could not be written.
// --export writes the tree under PATH to FILE ("-": the standard output) in ncdu's JSON export
// format instead; --import shows a scan saved in that format (plain or gzip-compressed) as the
// scan of its folder, and exits 2 when FILE cannot be read or is not such a scan. --types prints
// the table of file types the scan totalled for PATH instead of the level.
int RunScanCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

} // namespace korvane::cli
