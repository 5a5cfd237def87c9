/*
 * Builds the main window caption as "Korvane <version> - <system text>" from a version string and
 * the system's own description, checked on a table of cases. Windows descriptions are tidied.
 * Other systems' text passes through unchanged.
 */
#include "app/MainCaption.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(MainCaption, TidiesTheWindowsDescriptionAndLeavesOtherSystemsAlone) {
    struct TCase {
        const char* OsText;
        const char* Caption;
    };
    // Builds 22000 and 22631 turn "Windows 10" into "Windows 11", and the third case's version
    // 10.0 into 11.0, while 19045 stays Windows 10. "Version" and "OS " are dropped and "Edition"
    // goes, but the spaces around them stay, giving "( 23H2" and "64-bit )". Where no "Version"
    // word is present, as in the fourth case, nothing is inserted after the bracket.
    const TCase cases[] = {
        {"Windows 10 (Version 23H2, OS Build 22631.2861, 64-bit Edition)",
         "Korvane 1.9.0.12 - Windows 11 ( 23H2, Build 22631.2861, 64-bit )"},
        {"Windows 10 (Version 22H2, OS Build 19045.3803, 64-bit Edition)",
         "Korvane 1.9.0.12 - Windows 10 ( 22H2, Build 19045.3803, 64-bit )"},
        {"Windows 10 (Version 10.0, Build 22000, 32-bit Edition)",
         "Korvane 1.9.0.12 - Windows 11 ( 11.0, Build 22000, 32-bit )"},
        {"Windows 11 (24H2, Build 22610.1, 64-bit Edition)",
         "Korvane 1.9.0.12 - Windows 11 (24H2, Build 22610.1, 64-bit )"},
        {"Windows 8.1 (Version 6.3, Build 9600, 64-bit Edition)",
         "Korvane 1.9.0.12 - Windows 8.1 ( 6.3, Build 9600, 64-bit )"},
        {"Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-28-amd64, 64-bit)",
         "Korvane 1.9.0.12 - Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-28-amd64, 64-bit)"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(MakeMainCaption("1.9.0.12", test.OsText), test.Caption) << test.OsText;
    }
}

} // namespace
} // namespace korvane
