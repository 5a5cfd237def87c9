#pragma once

#include "platform/ShellIcons.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user's standard folders as the system keeps them, and their relocation.
//
// Windows: the known folders of the shell's known-folder manager. POSIX: the XDG user
// directories of $XDG_CONFIG_HOME/user-dirs.dirs (Desktop, Documents, Downloads, Music,
// Pictures, Public, Templates, Videos), each a per-user folder that may be moved.
namespace korvane::platform {

// One folder definition with what the system says about the folder now. Texts are UTF-8.
struct TKnownFolderRecord {
    std::uint32_t Category = 0; // 1 virtual, 2 fixed, 3 common (all users), 4 per user
    std::string Name;           // canonical name; POSIX: the XDG key ("PICTURES")
    std::string Description;
    std::string RelativePath;
    std::string ParsingName;
    std::string LocalizedName; // "@module,-number"; POSIX: the English name to translate
    std::string Icon;          // "module,-number"; POSIX: the icon-theme name
    std::uint32_t Attributes = 0;
    std::uint32_t Flags = 0;
    std::string TypeID;
    // The folder's id: a GUID in braces on Windows, the XDG key on POSIX.
    std::string Id;

    // Nothing when the system would not say.
    std::optional<std::uint32_t> RedirectionCapabilities;
    std::optional<std::filesystem::path> CurrentPath;
    // True when a directory with the hidden attribute lies at CurrentPath.
    bool HiddenDirectory = false;
    // The shell's display name of the folder; empty when it has none.
    std::string ShellDisplayName;
    // POSIX: where a move of the folder was going when it was cut short (killed, or failed where
    // its files could not all be put back). The folder's next move undoes it first.
    std::optional<std::filesystem::path> UnfinishedMoveTarget;
};

inline constexpr std::uint32_t kCategoryCommon = 3;
inline constexpr std::uint32_t kCategoryPerUser = 4;
inline constexpr std::uint32_t kDefinitionIsStream = 0x10;
inline constexpr std::uint32_t kRedirectable = 1;

// Every folder definition of the system, in the system's order.
std::vector<TKnownFolderRecord> ListKnownFolderRecords();

// The string resource a reference "@module,-number" names (environment variables in the module
// expanded); empty when the module or the string cannot be loaded. POSIX has no such references:
// always empty.
std::string ResolveIndirectString(std::string_view reference);

// The icon resource a reference "module,-number" names, at 48 x 48; nothing when it cannot be
// loaded. Always nothing on POSIX, where icons come from the desktop's icon theme by name.
std::optional<TIconImage> LoadFolderIcon(std::string_view reference);

struct TRedirectResult {
    bool Success = false;
    // The system's text for a failure; may be empty.
    std::string ErrorText;
    // POSIX: the file or folder the failure concerns, and the names that already exist in the
    // target when the contents were to move (then nothing moved).
    std::string FailedName;
    std::vector<std::string> Clashes;
    // One line each: what was refused and why, what moved, what could not be kept, and after a
    // failure what is where. The platform layer keeps no log; these are what to log. (Initialised
    // here so that results written as {success, text, name, clashes} stay complete.)
    std::vector<std::string> Details = {};
};

// Registers target as the folder's new location, creating it when missing. With moveContents the
// folder's files go along: POSIX renames them when the target is on the same file system, else
// copies, checks and deletes each file in turn, and stops, naming them, at names that already
// exist in the target; nothing is ever overwritten. Windows lets the shell do it with its own
// progress and conflict windows, owned by parentWindow (an HWND; may be null).
//
// Both refuse, before anything is created or moved, the moves that JudgeFolderMove refuses (the
// home, a folder holding another standard folder, a target inside the folder or in another
// standard folder), comparing folders by identity. POSIX also refuses a name with a control
// character, which user-dirs.dirs cannot hold, and everything FolderMove.h refuses. A move that
// was cut short (killed, or failed where its files could not all be put back) is undone when the
// same folder is next moved, before the new move starts.
TRedirectResult RedirectKnownFolder(const TKnownFolderRecord& folder,
                                    const std::filesystem::path& target, bool moveContents,
                                    void* parentWindow);

} // namespace korvane::platform
