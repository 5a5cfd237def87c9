#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The XDG user directories as $XDG_CONFIG_HOME/user-dirs.dirs keeps them: lines of the form
// XDG_PICTURES_DIR="$HOME/Pictures" (a path below $HOME) or XDG_PICTURES_DIR="/abs/path", in
// double quotes with \ escaping ", \, $ and `.
namespace korvane::platform::posix {

struct TUserDirKind {
    std::string_view Key;         // "PICTURES", as in XDG_PICTURES_DIR
    std::string_view DefaultName; // the folder below $HOME that xdg-user-dirs creates
    std::string_view IconName;    // the icon theme's name
};

// The eight standard folders, in the order xdg-user-dirs lists them.
const std::vector<TUserDirKind>& UserDirKinds();

// The file: $XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs.
std::filesystem::path UserDirsFile();
std::filesystem::path HomeFolder();

// The path a line of the file gives for key, or nothing when no valid line names it (the last
// valid line wins, as the shell that sources the file would have it). "." and ".." are taken out
// as the system would walk them, and a trailing delimiter goes.
std::optional<std::filesystem::path> FindUserDir(std::string_view fileText, std::string_view key,
                                                 const std::filesystem::path& home);

// The file's text with the line of key set to path: in place when one exists, else appended.
// Every other line, comment and blank stays as it was. A path below home is written as
// "$HOME/...".
std::string WithUserDir(std::string_view fileText, std::string_view key,
                        const std::filesystem::path& path, const std::filesystem::path& home);

// Replaces the file's content by writing a new file beside it and renaming it over the old one,
// so a reader sees either the old or the new text, never a part. Keeps the old file's
// permissions. A file that is a link is replaced where the link leads; a link that leads nowhere
// is an error.
std::error_code ReplaceFileText(const std::filesystem::path& file, std::string_view text);

} // namespace korvane::platform::posix
