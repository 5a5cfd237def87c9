/*
 * Takes the language from the first non-empty of LC_ALL, LC_MESSAGES and LANG, in that order; the
 * result is "en" when all are unset or empty.
 */
#include "platform/UserLocale.h"

#include <cstdlib>
#include <initializer_list>

namespace korvane::platform {

std::string GetUserDefaultLanguageCode() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return LanguageCodeFromLocaleName(value);
        }
    }
    return "en";
}

} // namespace korvane::platform
