/*
 * Checks that sizes, counts and tenths use the decimal mark of the current language, with a space
 * grouping thousands in every language. The fixture points the shared LanguageController at a
 * folder of de, es and fr files that each hold only a language name. Afterwards it selects English
 * again and clears the language folder.
 */
#include "common/NumberFormat.h"

#include "common/LanguageController.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace korvane {
namespace {

// The shipped languages, each as a file of its own that names itself and nothing else.
class NumberFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A UTF-8 byte-order mark and one LangName line are enough to make each code selectable.
        for (const char* code : {"de", "es", "fr"}) {
            std::ofstream(FLanguages.Path() / (std::string(code) + ".lng"), std::ios::binary)
                << "\xEF\xBB\xBF;LangName=" << code << "\r\n";
        }
        LanguageController().SetLanguagesPath(FLanguages.Path());
    }

    void TearDown() override {
        LanguageController().SetCurrentLanguage("en");
        LanguageController().SetLanguagesPath({});
    }

    testing::ScratchFolder FLanguages;
};

TEST_F(NumberFormatTest, EveryFigureFollowsTheChosenLanguage) {
    struct TCase {
        const char* Language;
        std::string_view Size;
        std::string_view Count;
        std::string_view Tenths;
    };
    // 1023 × 1048576 + 524288 bytes is 1023.5 MiB, shown as 1 023.5 MB in English. 1023 bytes stay
    // in B, still grouped.
    const TCase cases[] = {
        {"en", "1 023.5 MB", "51 939", "1.0"},
        {"de", "1 023,5 MB", "51 939", "1,0"},
        {"es", "1 023,5 MB", "51 939", "1,0"},
        {"fr", "1 023,5 MB", "51 939", "1,0"},
    };
    for (const auto& c : cases) {
        LanguageController().SetCurrentLanguage(c.Language);
        // ASSERT ends the loop if a language could not be selected, since every figure after that
        // would come out in English.
        ASSERT_EQ(LanguageController().CurrentLanguage(), c.Language);
        EXPECT_EQ(LocalSize(1023 * 1048576LL + 524288), c.Size) << c.Language;
        EXPECT_EQ(LocalSize(1023), "1 023 B") << c.Language;
        EXPECT_EQ(LocalNumber(51939), c.Count) << c.Language;
        EXPECT_EQ(LocalNumber(-1234567), "-1 234 567") << c.Language;
        EXPECT_EQ(LocalTenths(10), c.Tenths) << c.Language;
    }
}

TEST_F(NumberFormatTest, EachLanguageHasItsDecimalMarkAndOthersWriteAsEnglish) {
    const std::pair<std::string_view, TNumberSeparators> cases[] = {
        {"en", {".", " "}}, {"de", {",", " "}}, {"es", {",", " "}},
        {"fr", {",", " "}}, {"xx", {".", " "}}, {"", {".", " "}},
    };
    for (const auto& [language, separators] : cases) {
        EXPECT_EQ(NumberSeparatorsOf(language), separators) << language;
    }
}

TEST_F(NumberFormatTest, TenthsKeepTheirSignAndGroupTheWholePart) {
    LanguageController().SetCurrentLanguage("de");
    const std::pair<std::int64_t, std::string_view> cases[] = {
        {0, "0,0"}, {5, "0,5"}, {-5, "-0,5"}, {-12, "-1,2"}, {12345678, "1 234 567,8"},
    };
    for (const auto& [tenths, text] : cases) {
        EXPECT_EQ(LocalTenths(tenths), text) << tenths;
    }
}

} // namespace
} // namespace korvane
