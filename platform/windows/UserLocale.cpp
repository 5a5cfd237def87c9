/*
 * Gets the ISO 639 language name of the user's default locale and makes it ASCII, with '?' for
 * other characters, before passing it to LanguageCodeFromLocaleName.
 */
#include "platform/UserLocale.h"

#include <windows.h>

namespace korvane::platform {

std::string GetUserDefaultLanguageCode() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const int length =
        GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_SISO639LANGNAME, name, LOCALE_NAME_MAX_LENGTH);
    std::string code;
    // The returned length counts the terminator, and a failed call returns 0, which leaves the
    // code empty.
    for (int i = 0; i + 1 < length; ++i) {
        code += static_cast<char>(name[i] < 0x80 ? name[i] : '?');
    }
    return LanguageCodeFromLocaleName(code);
}

} // namespace korvane::platform
