/*
 * Pins down how model text is normalised and how a vendor and a product are joined.
 */
#include "system/DriveModel.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(DriveModelTest, NormalisesUnderscoresHyphensAndBlanks) {
    // Underscores become blanks and runs of blanks collapse to one. A blank before a hyphen is
    // dropped, and a trailing blank stays.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"AB_CD12-34", "AB CD12-34"},
        {"XY100 -2Z", "XY100-2Z"},
        {"P  Q", "P Q"},
        {"WDC  WD10EZEX___", "WDC WD10EZEX "},
        {"", ""},
    };
    for (const auto& [model, shown] : cases) {
        EXPECT_EQ(NormalizeDriveModel(model), shown) << model;
    }
}

TEST(DriveModelTest, JoinsTrimmedVendorAndProductWithoutSeparator) {
    // Both parts lose their outer blanks, tabs and newlines, then are joined with nothing between
    // them.
    EXPECT_EQ(JoinVendorProduct("  AB  ", " CD 1 \t"), "ABCD 1");
    EXPECT_EQ(JoinVendorProduct("", "Samsung SSD 970 EVO Plus 1TB   \n"),
              "Samsung SSD 970 EVO Plus 1TB");
}

} // namespace
} // namespace korvane
