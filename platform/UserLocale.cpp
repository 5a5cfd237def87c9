/*
 * Takes the letters before the first "_", ".", "@" or "-" of a locale name as its language,
 * lower-cased by ASCII rules, and falls back to "en" unless they are two or three ASCII letters.
 */
#include "platform/UserLocale.h"

#include <algorithm>

namespace korvane::platform {

std::string LanguageCodeFromLocaleName(std::string_view localeName) {
    const auto end = localeName.find_first_of("_.@-");
    const auto language = localeName.substr(0, end);
    const bool letters = std::all_of(language.begin(), language.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    if (language.size() < 2 || language.size() > 3 || !letters) {
        return "en";
    }
    std::string code(language);
    std::transform(code.begin(), code.end(), code.begin(), [](char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return code;
}

} // namespace korvane::platform
