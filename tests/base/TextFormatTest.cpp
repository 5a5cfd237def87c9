/*
 * Tests FormatText, which fills "%" specifiers from a list of mixed values, and the UTF-8/UTF-16
 * conversion helpers. A specifier may name its value by index ("%1:s") or take the next one.
 * Width, precision and the kinds s, d, x, u, f and g are supported, and "%%" gives a single "%".
 * Any mismatch throws ETextFormatError.
 */
#include "base/TextFormat.h"

#include "base/TextEncoding.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(TextFormatTest, PositionalAndSequentialSpecifiers) {
    EXPECT_EQ(FormatText("[%0:s]: %1:s", {"Info", "Application startup"}),
              "[Info]: Application startup");
    EXPECT_EQ(FormatText("%1:s before %0:s", {"a", "b"}), "b before a");
    // Values 9600 and 0 are never used: unused values are allowed, and "%5:s" picks the sixth.
    EXPECT_EQ(FormatText("%s (%d.%d, %5:s)", {"W", 6, 3, 9600, 0, "x"}), "W (6.3, x)");
    // A sequential specifier continues after the last positional index, so "%d" after "%2:d" takes
    // the fourth value.
    EXPECT_EQ(FormatText("%2:d then %d", {1, 2, 3, 4}), "3 then 4");
    EXPECT_EQ(FormatText("%-5s|%5s|%.2s", {"ab", "cd", "efgh"}), "ab   |   cd|ef");
    EXPECT_EQ(FormatText("%.3d %x %u %.1f %g 100%%", {7, 255, 9u, 2.26, 0.5}),
              "007 FF 9 2.3 0.5 100%");
    EXPECT_EQ(FormatText("no values", {}), "no values");
}

TEST(TextFormatTest, RejectsMissingValuesWrongKindsAndBrokenSpecifiers) {
    for (const auto format : {"%2:s", "%d", "%s %s", "%", "%5", "%q", "%.s"}) {
        // Each format fails against one text value: an index past the end, a number kind given
        // text, a second value missing, or a specifier cut short or unknown.
        EXPECT_THROW(FormatText(format, {"text"}), ETextFormatError) << format;
    }
}

TEST(TextEncodingTest, RoundTripsAndReplacesMalformedSequences) {
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(Utf8ToUtf16(text), u"Grüße € \U0001F600");
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    // Each malformed byte becomes one U+FFFD: the one after "a" and each of the four after "b".
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b\xC0\xAF\xE2\x82"),
              u"a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD");
    // A lone surrogate cannot be encoded, so it comes out as the UTF-8 of U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
}

} // namespace
} // namespace korvane
