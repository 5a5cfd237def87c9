#pragma once

#include <string>
#include <string_view>

namespace korvane::platform {

// The two-letter ISO 639 code of the user's default locale, lower case ("en" when unknown).
// Linux: LC_ALL, then LC_MESSAGES, then LANG; Windows: the user's default locale.
std::string GetUserDefaultLanguageCode();

// The language part of a POSIX locale name ("de_AT.UTF-8@euro" gives "de"); "en" for "C",
// "POSIX", an empty name or one that does not start with a language code.
std::string LanguageCodeFromLocaleName(std::string_view localeName);

} // namespace korvane::platform
