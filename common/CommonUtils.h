#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// Where the program keeps its per-user files, where it lies, its version, the operating system,
// the user's rights, the release date and the maker's web site. Each call reads the system afresh
// and none throws.
//
// Per-user folders: on Windows both live in the roaming application-data folder. On POSIX the
// application folder is in $XDG_CONFIG_HOME (else ~/.config) and the logs in $XDG_STATE_HOME
// (else ~/.local/state), each under the same Name.
namespace korvane {

// The user's application folder for Name, ending with a delimiter: ".../Name/".
std::filesystem::path GetUserAppDataFolder(std::string_view name);
// The user's log folder for Name, without a trailing delimiter: ".../Name/Logs".
std::filesystem::path GetLogsFolder(std::string_view name);
// The folder of the running program file, ending with a delimiter.
std::filesystem::path GetProgramFolder();
// "1.9.0.12" for this build; "0.0.0.0" when the program file carries no version.
std::string GetProgramFileVersion();
// One line describing the operating system, for example
// "Windows 11 (23H2, Build 22631.2861, 64-bit Edition)" or
// "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-28-amd64, 64-bit)".
std::string GetOSVersionText();
bool IsUserAdmin();
// The build's release date; today when it lies after today, in 2020 or earlier, or is unreadable
// (the last is logged as "Failed to get release date").
std::chrono::year_month_day GetReleaseDate();
// The plain-HTTP address of the maker's web site, without a path.
std::string GetWebSiteUrl();

// Thrown by ReleaseDateFromDayText for a text that is not a day number.
class EReleaseDateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The release-date rule over a decimal day number counted from 1899-12-30: the date it names,
// or today when that is after today or in 2020 or earlier. Throws EReleaseDateError when the text
// is not a day number.
std::chrono::year_month_day ReleaseDateFromDayText(std::string_view dayText,
                                                   std::chrono::year_month_day today);

} // namespace korvane
