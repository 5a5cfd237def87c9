/*
 * Checks the plain rules of the drives page: badge colours from a reported health word, df-style
 * used percentages, the used bar's colours and filled width, the bouncing scan-progress segment,
 * and the elapsed-time and grouped-number texts, including their decimal mark in another language.
 */
#include "system/DrivesPageRules.h"

#include "common/LanguageController.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace korvane {
namespace {

// The severity is decided where the system's word is read; the badge only follows it.
TEST(DrivesPageRulesTest, BadgeColoursBySeverityOfTheSystemsWord) {
    // Error matches in any letter case. Lower-case ok is not taken as OK and gets the colours of
    // Degraded. An empty word gives no badge.
    const std::pair<std::string, std::optional<TBadgeColors>> cases[] = {
        {"", std::nullopt},
        {"OK", TBadgeColors{0xFF008000, 0xFF90EE90}},
        {"Error", TBadgeColors{0xFF8B0000, 0xFFFFB6C1}},
        {"eRRor", TBadgeColors{0xFF8B0000, 0xFFFFB6C1}},
        {"Degraded", TBadgeColors{0xFFB8860B, 0xFFFFD700}},
        {"Pred Fail", TBadgeColors{0xFFB8860B, 0xFFFFD700}},
        {"ok", TBadgeColors{0xFFB8860B, 0xFFFFD700}},
    };
    for (const auto& [status, colors] : cases) {
        const auto got = StatusBadgeColors(ReportedHealth(status));
        ASSERT_EQ(got.has_value(), colors.has_value()) << status;
        if (got) {
            EXPECT_EQ(got->Fill, colors->Fill) << status;
            EXPECT_EQ(got->Stroke, colors->Stroke) << status;
        }
    }
}

// df's Use%: used against used plus what the caller may write, rounded up.
TEST(DrivesPageRulesTest, UsedPercentRoundsUpAsDfDoes) {
    struct TCase {
        std::int64_t Used, Free;
        int Percent;
    };
    // The percent is used / (used + free), rounded up, so 1 of 3 gives 34. The big cases sum to
    // 8e18 and 9e18 + 1, both inside the int64 range, while used * 100 would not be. 3e18 + 1 out
    // of 9e18 + 1 is just over a third, so it gives 34.
    const TCase cases[] = {
        {0, 100, 0},
        {1, 1'000'000, 1},           // a single used byte is not an empty drive
        {999'999, 1, 100},           // one byte left is rounded up to full
        {85, 15, 85},                // exact
        {4'432'000, 17'578'000, 21}, // 20.14 %: the reserved blocks are in neither figure
        {1, 2, 34},                  // 33.3 %
        {950, 0, 100},               // nothing left to the caller, root's share aside
        {0, 0, 0},                   // nothing to measure
        {-5, 10, 0},                 // no negative fill
        {4'000'000'000'000'000'000, 4'000'000'000'000'000'000, 50}, // beyond a hundredfold
        {3'000'000'000'000'000'001, 6'000'000'000'000'000'000, 34},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsedPercent(c.Used, c.Free), c.Percent) << c.Used << "/" << c.Free;
    }
}

TEST(DrivesPageRulesTest, UsedBarColoursAndWidth) {
    struct TCase {
        std::int64_t Used, Free;
        int Width;
        std::uint32_t From, Text;
        int Filled;
    };
    // The colours change once df's rounded percent passes 80 and again once it passes 90, so
    // exactly 80 and exactly 90 stay in the lower band, while 80.1 and 90.1 move up as 81 and 91.
    // The filled width is that rounded percent of the width: 81 % of 200 is 162.
    const TCase cases[] = {
        {85, 15, 200, 0xFFFF8C00, 0xFFFF8C00, 170},   // 85 %
        {95, 5, 200, 0xFF8B0000, 0xFFFF0000, 190},    // 95 %
        {80, 20, 200, 0xFF008000, 0xFF939393, 160},   // exactly 80 %
        {90, 10, 200, 0xFFFF8C00, 0xFFFF8C00, 180},   // exactly 90 %
        {801, 199, 200, 0xFFFF8C00, 0xFFFF8C00, 162}, // 80.1 % shows as df's 81 %
        {901, 99, 100, 0xFF8B0000, 0xFFFF0000, 91},   // 90.1 % shows as df's 91 %
        {1, 199, 50, 0xFF008000, 0xFF939393, 0},      // 1 % of 50 px: 0.5 px rounds to even
        {3, 97, 50, 0xFF008000, 0xFF939393, 2},       // 1.5 px rounds to even
        {0, 0, 100, 0xFF008000, 0xFF939393, 0},
    };
    for (const auto& c : cases) {
        const auto style = UsedBarStyle(c.Used, c.Free, c.Width);
        EXPECT_EQ(style.From, c.From) << c.Used << "/" << c.Free;
        EXPECT_EQ(style.Text, c.Text) << c.Used << "/" << c.Free;
        EXPECT_EQ(style.FilledWidth, c.Filled) << c.Used << "/" << c.Free;
    }
}

TEST(DrivesPageRulesTest, ProgressSegmentBouncesAcrossTheBar) {
    // At width 200 the right edge is 200 - 2 * index, down to 0, and the left edge is 2 * (index -
    // 25), up from 0. The segment grows in from the left, stays 50 wide from index 25 to 100, then
    // shrinks out at the right.
    const std::tuple<int, double, double> cases[] = {{0, 0, 200},   {25, 0, 150},  {26, 2, 148},
                                                     {100, 150, 0}, {101, 152, 0}, {125, 200, 0}};
    for (const auto& [index, left, right] : cases) {
        const auto segment = ScanProgressSegment(index, 200);
        EXPECT_DOUBLE_EQ(segment.Left, left) << index;
        EXPECT_DOUBLE_EQ(segment.Right, right) << index;
    }
    std::int32_t index = 0;
    std::int32_t direction = 1;
    int ticks = 0;
    // AdvanceProgress reverses at kProgressIndexMax. 126 calls from 0 get there and turn, and 126
    // more bring the index back to 0 heading forward again.
    while (direction == 1) {
        AdvanceProgress(index, direction);
        ++ticks;
    }
    EXPECT_EQ(ticks, 126);
    EXPECT_EQ(index, kProgressIndexMax);
    for (int i = 0; i < 126; ++i) {
        AdvanceProgress(index, direction);
    }
    EXPECT_EQ(index, 0);
    EXPECT_EQ(direction, 1);
}

TEST(DrivesPageRulesTest, ElapsedAndCountTexts) {
    using std::chrono::milliseconds;
    // Under a minute the text keeps one decimal, so 1249 ms gives 1.2 s. At 125000 ms it shows
    // whole minutes and seconds, 2 min 5 s, and at 3780000 ms hours and minutes, 1 h 3 min.
    EXPECT_EQ(ElapsedText(milliseconds(0)), "0.0 s");
    EXPECT_EQ(ElapsedText(milliseconds(1249)), "1.2 s");
    EXPECT_EQ(ElapsedText(milliseconds(59'949)), "59.9 s");
    EXPECT_EQ(ElapsedText(milliseconds(125'000)), "2 min 5 s");
    EXPECT_EQ(ElapsedText(milliseconds(3'780'000)), "1 h 3 min");
    EXPECT_EQ(GroupedNumber(0), "0");
    EXPECT_EQ(GroupedNumber(999), "999");
    EXPECT_EQ(GroupedNumber(1234567), "1 234 567");
    EXPECT_EQ(FileSizeLimitColor(3), 0xFFFF8C00u);
}

TEST(DrivesPageRulesTest, ElapsedTimeTakesTheDecimalMarkOfTheChosenLanguage) {
    testing::ScratchFolder languages;
    // The language needs only a file holding its name line.
    std::ofstream(languages.Path() / "de.lng", std::ios::binary) << ";LangName=Deutsch\r\n";
    LanguageController().SetLanguagesPath(languages.Path());
    LanguageController().SetCurrentLanguage("de");
    const auto elapsed = ElapsedText(std::chrono::milliseconds(1249));
    const auto count = GroupedNumber(51939);
    // Both language settings are put back before any expectation runs. This way the controller
    // neither stays German for later tests nor points at the scratch folder removed when the test
    // ends.
    LanguageController().SetCurrentLanguage("en");
    LanguageController().SetLanguagesPath({});
    // German takes a comma as its decimal mark, while grouping keeps the blank.
    EXPECT_EQ(elapsed, "1,2 s");
    EXPECT_EQ(count, "51 939");
}

} // namespace
} // namespace korvane
