/*
 * Checks how a language code is taken from a locale name: the lowercased letters before an
 * underscore, dot or at-sign.
 */
#include "platform/UserLocale.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(UserLocale, TakesTheLanguagePartOfALocaleName) {
    // C, POSIX, empty names and names without letters all fall back to "en", and three-letter
    // codes such as "ast" are kept whole.
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"}, {"fr_CA", "fr"},   {"es", "es"}, {"EN_us@euro", "en"},
        {"C", "en"},           {"POSIX", "en"},   {"", "en"},   {"C.UTF-8", "en"},
        {"1234", "en"},        {"ast_ES", "ast"},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(platform::LanguageCodeFromLocaleName(name), code) << name;
    }
}

} // namespace
} // namespace korvane
