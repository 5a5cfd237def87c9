/*
 * Checks the program's shared helpers: the rule that turns a build's day-number text into a
 * release date, the day-number calendar, build facts read back at run time and the program folder.
 * On non-Windows systems it also checks the per-user folders taken from the XDG variables and the
 * OS description text. The release rule is given a fixed today so every case is repeatable.
 * Environment variables are swapped only for the lifetime of each TEnvOverride.
 */
#include "common/CommonUtils.h"

#include "base/DateTime.h"
#include "platform/LocalClock.h"
#include "platform/SystemQueries.h"
#include "support/ScratchFolder.h"
#include "support/ScratchHome.h"

#include <gtest/gtest.h>

#include <BuildInfo.h>
#include <cstdlib>
#include <optional>
#include <string>

namespace korvane {
namespace {

using namespace std::chrono;

// Pairs the decimal day text handed to the rule with the date the rule must return for it.
struct TReleaseCase {
    std::string_view DayText;
    year_month_day Expected;
};

TEST(CommonUtilsTest, ReleaseDateRule) {
    // A fixed today, which is day 46064 by the count checked below, keeps the cases independent of
    // the real clock.
    const year_month_day today{2026y, February, 11d};
    // Days before today and no earlier than 44197 (2021-01-01) are taken as they stand. Today
    // itself, later days such as 46065, earlier days such as 44196 or 43500, zero and negatives
    // all fall back to today.
    const TReleaseCase cases[] = {
        {"46057", 2026y / February / 4d},
        {"46064", today},
        {"46065", today},
        {"44197", 2021y / January / 1d},
        {"44196", today},
        {"43500", today},
        {"0", today},
        {"-5", today},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReleaseDateFromDayText(c.DayText, today), c.Expected) << c.DayText;
    }
    // Empty text, letters inside, a leading space, a decimal point and values too large in either
    // direction throw instead of falling back to today.
    for (const auto bad : {"", "46x57", " 46057", "4.6", "99999999999", "-99999999999"}) {
        EXPECT_THROW(ReleaseDateFromDayText(bad, today), EReleaseDateError) << bad;
    }
}

TEST(CommonUtilsTest, DayNumbersCountFromTheLastDaysOf1899) {
    // Day 0 is 1899-12-30, so day 46057 lies 46057 days on, at 2026-02-04, and DayNumberOf runs
    // the same count backwards.
    EXPECT_EQ(DateFromDayNumber(0), (1899y / December / 30d));
    EXPECT_EQ(DateFromDayNumber(46057), (2026y / February / 4d));
    EXPECT_EQ(DayNumberOf(2026y / February / 11d), 46064);
}

TEST(CommonUtilsTest, BuildFactsAndProgramFolder) {
    EXPECT_EQ(GetProgramFileVersion(), "1.9.0.12");
    // rfind from position 0 only tests whether the text starts with the prefix.
    EXPECT_EQ(GetWebSiteUrl().rfind("http://", 0), 0u);
    // On Windows the day is read back from the program's "RTS" resource, which the build writes
    // from the same number. The build's day lies in the past, so it is the release date, counted
    // here from the calendar's own day arithmetic.
    ASSERT_EQ(platform::ReleaseDayText(), std::to_string(build_info::kReleaseDay));
    EXPECT_EQ(GetReleaseDate(),
              year_month_day{sys_days{1899y / December / 30d} + days{build_info::kReleaseDay}});
    const auto folder = GetProgramFolder();
    // An empty filename means the folder path ends in a separator.
    EXPECT_TRUE(folder.filename().empty()) << folder;
#ifdef _WIN32
    EXPECT_TRUE(std::filesystem::exists(folder / "test_common.exe")) << folder;
#else
    EXPECT_TRUE(std::filesystem::exists(folder / "test_common")) << folder;
#endif
}

#ifndef _WIN32
using testing::TEnvOverride;

TEST(CommonUtilsTest, PerUserFoldersFollowTheXdgBaseFolders) {
    testing::ScratchFolder scratch;
    const auto home = scratch.MakeFolder("home");
    const auto config = scratch.MakeFolder("config");
    const auto state = scratch.MakeFolder("state");
    // HOME stays fixed for the whole test, so the fallback folders below are predictable.
    const TEnvOverride homeOverride("HOME", home.c_str());
    {
        const TEnvOverride configOverride("XDG_CONFIG_HOME", config.c_str());
        const TEnvOverride stateOverride("XDG_STATE_HOME", state.c_str());
        // The trailing empty part gives the data folder a closing separator, while the logs folder
        // path has none.
        EXPECT_EQ(GetUserAppDataFolder("KorvaneApp"), config / "KorvaneApp" / "");
        EXPECT_EQ(GetLogsFolder("Korvane"), state / "Korvane" / "Logs");
    }
    // An unset (null), empty or relative XDG value is ignored, and both folders fall back to
    // .config and .local/state under HOME.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        const TEnvOverride configOverride("XDG_CONFIG_HOME", ignored);
        const TEnvOverride stateOverride("XDG_STATE_HOME", ignored);
        EXPECT_EQ(GetUserAppDataFolder("KorvaneApp"), home / ".config" / "KorvaneApp" / "");
        EXPECT_EQ(GetLogsFolder("Korvane"), home / ".local" / "state" / "Korvane" / "Logs");
    }
}

TEST(CommonUtilsTest, OSTextNamesTheKernelAndWordSize) {
    const auto text = GetOSVersionText();
    // The text must name the kernel in parentheses and end with the word size.
    EXPECT_NE(text.find(" (Linux "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(", 64-bit)") || text.ends_with(", 32-bit)")) << text;
}
#endif

} // namespace
} // namespace korvane
