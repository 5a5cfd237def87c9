#pragma once

// The tweaks layer: the standard folders and their moves, the Storage Sense and SuperFetch
// switches and the registry access behind them. It may use the common layer and those below it,
// never another subsystem or Qt.

#include "platform/KnownFolders.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The standard folders the user may move, with a name to show and their present location.
namespace korvane {

using TKnownFolderDef = platform::TKnownFolderRecord;

struct TKnownFolderInfo {
    TKnownFolderDef Definition;
    std::string DisplayName;
    std::filesystem::path CurrentPath;
};

// The movable folders among records: per-user folders, and common ones only for an
// administrator; no streams; only folders whose relocation is allowed and nothing else
// (capabilities exactly 1); a known path that does not name a hidden directory; and a display
// name (the resolved localised name, else the shell's name, else the canonical name). Where
// several share a path (compared exactly), the one with more of localised name, icon, name and
// parsing name filled stays, the first on a tie. Ordered by path.
std::vector<TKnownFolderInfo>
SelectMovableFolders(const std::vector<TKnownFolderDef>& records, bool admin,
                     const std::function<std::string(std::string_view)>& resolveIndirect);

// The system's movable folders, as above.
std::vector<TKnownFolderInfo> GetKnownFolders();

// The order of the default-folders page: by display name, then by path, both by code unit.
void SortKnownFolders(std::vector<TKnownFolderInfo>& folders);

// A relocation's outcome in the words the user sees: empty on success, else the system's text,
// or the names that clash in the target, or the file that could not be moved, followed by the
// details' lines (what was refused, what is where). Only the clash text is translated.
std::string RedirectFailureText(const platform::TRedirectResult& result);

// Moves a standard folder by platform::RedirectKnownFolder's rules and logs the outcome: one line
// for the move, with every detail line, as an error when it failed.
platform::TRedirectResult RelocateKnownFolder(const TKnownFolderInfo& folder,
                                              const std::filesystem::path& target,
                                              bool moveContents, void* parentWindow);

} // namespace korvane
