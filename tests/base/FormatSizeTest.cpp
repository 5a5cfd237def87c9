/*
 * Checks FormatSize, which shows a signed byte count in the largest unit of 1024 it reaches, up to
 * TB, with digits grouped in threes by spaces. The decimal separator is either passed in or taken
 * from the current numeric locale.
 */
#include "base/FormatSize.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

namespace korvane {
namespace {

struct TSizeCase {
    std::int64_t Bytes;
    std::string_view Text;
};

TEST(FormatSizeTest, ShowsEachUnitWithGroupedDigitsAndUpToTwoDecimals) {
    // Below a MB the value is cut down to whole units (1536 B shows "1 KB"), while MB and above
    // round to two decimals and drop trailing zeros. 5242/1048576 is just under 0.005 and 5243 is
    // just over, hence "1 MB" against "1,01 MB". 1073741823 rounds up to 1024.00 and stays in MB,
    // not GB.
    const TSizeCase cases[] = {
        {0, "0 B"},
        {1023, "1 023 B"},
        {-1, "-1 B"},
        {-1234567, "-1 234 567 B"},
        {std::numeric_limits<std::int64_t>::min(), "-9 223 372 036 854 775 808 B"},
        {1024, "1 KB"},
        {1536, "1 KB"},
        {1048575, "1 023 KB"},
        {1048576, "1 MB"},
        {1572864, "1,5 MB"},
        {1048576 + 10486, "1,01 MB"},
        {1048576 + 5242, "1 MB"},
        {1048576 + 5243, "1,01 MB"},
        {1073741823, "1 024 MB"},
        {1288490189, "1,2 GB"},
        {5368709120, "5 GB"},
        {1099511627775, "1 024 GB"},
        {1099511627776, "1 TB"},
        {1234 * 1099511627776LL, "1 234 TB"},
        {std::numeric_limits<std::int64_t>::max(), "8 388 608 TB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSize(c.Bytes, ","), c.Text) << c.Bytes;
    }
}

TEST(FormatSizeTest, TakesTheDecimalSeparatorOfTheCurrentLocale) {
    // The "C" locale's decimal point is ".", which the one-argument call picks up. The two-byte
    // separator in the next call comes out as it was given.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
    EXPECT_EQ(FormatSize(1572864), "1.5 MB");
    EXPECT_EQ(FormatSize(1572864, "\xD9\xAB"), "1\xD9\xAB"
                                               "5 MB");
}

} // namespace
} // namespace korvane
