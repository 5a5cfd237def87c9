/*
 * Thin wrappers pass the platform layer's answers through, filling in a fallback where the
 * platform returns nothing. Beside them sits the release-date rule: ReleaseDateFromDayText parses
 * and judges a day number, and GetReleaseDate feeds it the program's stored day text and turns
 * every failure into today.
 */
#include "common/CommonUtils.h"

#include "base/DateTime.h"
#include "base/TextEncoding.h"
#include "common/AppLog.h"
#include "platform/LocalClock.h"
#include "platform/SystemQueries.h"

#include <BuildInfo.h>
#include <charconv>

namespace korvane {

namespace {

// The range of days the program's date values can hold: 0001-01-01 to 9999-12-31.
constexpr std::int64_t kFirstDayNumber = -693593;
constexpr std::int64_t kLastDayNumber = 2958465;
constexpr int kLastRejectedYear = 2020;

} // namespace

std::filesystem::path GetUserAppDataFolder(std::string_view name) {
    // Appending the empty component leaves the path ending with a delimiter.
    return platform::UserSettingsBaseFolder() / PathFromUtf8(name) / "";
}

std::filesystem::path GetLogsFolder(std::string_view name) {
    return platform::UserLogsBaseFolder() / PathFromUtf8(name) / "Logs";
}

std::filesystem::path GetProgramFolder() {
    const auto program = platform::ProgramFilePath();
    // An empty program path stays empty rather than becoming a bare delimiter.
    return program.empty() ? std::filesystem::path{} : program.parent_path() / "";
}

std::string GetProgramFileVersion() {
    auto version = platform::ProgramFileVersion();
    return version.empty() ? "0.0.0.0" : version;
}

std::string GetOSVersionText() {
    return platform::OSVersionText();
}

bool IsUserAdmin() {
    return platform::IsUserAdmin();
}

std::chrono::year_month_day ReleaseDateFromDayText(std::string_view dayText,
                                                   std::chrono::year_month_day today) {
    std::int64_t dayNumber = 0;
    const auto* end = dayText.data() + dayText.size();
    // The whole text must be digits with an optional leading minus: "45000 " stops short of end
    // and "+45000" fails in from_chars, and both are rejected.
    const auto [stop, error] = std::from_chars(dayText.data(), end, dayNumber);
    // The range test runs before DateFromDayNumber, so only days the date type can hold are
    // converted.
    if (dayText.empty() || error != std::errc{} || stop != end || dayNumber < kFirstDayNumber ||
        dayNumber > kLastDayNumber) {
        throw EReleaseDateError("'" + std::string(dayText) + "' is not a valid day number");
    }
    const auto date = DateFromDayNumber(dayNumber);
    if (std::chrono::sys_days{date} > std::chrono::sys_days{today} ||
        static_cast<int>(date.year()) <= kLastRejectedYear) {
        return today;
    }
    return date;
}

std::chrono::year_month_day GetReleaseDate() {
    // Read before the try so the catch can still return it.
    const auto today = DateOf(platform::LocalNow());
    try {
        const auto dayText = platform::ReleaseDayText();
        if (!dayText) {
            throw EReleaseDateError("the program carries no release day");
        }
        return ReleaseDateFromDayText(*dayText, today);
    } catch (const std::exception& error) {
        // The log write has its own try, so a failing log cannot turn the fallback into an
        // exception from GetReleaseDate.
        try {
            AppLog().WriteLogException("Failed to get release date", error);
        } catch (const std::exception&) {
            // The date stays usable even when the log cannot take the note.
        }
        return today;
    }
}

std::string GetWebSiteUrl() {
    return build_info::kWebSiteUrl;
}

} // namespace korvane
