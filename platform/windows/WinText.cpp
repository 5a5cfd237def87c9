/*
 * Converts text between UTF-8, the ANSI code page and UTF-16 with the usual two-call pattern of
 * the Win32 conversion functions: one call to measure, one to fill. It also expands environment
 * references into a buffer that grows to the size the system asks for.
 */
#include "platform/windows/WinText.h"

#include <windows.h>

namespace korvane::platform::win {

namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // The first call, with no output buffer, only returns the number of UTF-16 units needed; zero
    // means the conversion failed, and the result is then an empty string.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(codePage, 0, text.data(), size, result.data(), length);
    }
    return result;
}

} // namespace

std::wstring Utf8ToWide(std::string_view text) {
    return ToWide(CP_UTF8, text);
}

std::string WideToUtf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // Same measuring call as in ToWide; "héllo" measures 6 bytes because é takes two.
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), length, nullptr, nullptr);
    }
    return result;
}

std::string AnsiCodePageToUtf8(std::string_view text) {
    // There is no direct conversion between two multibyte code pages, so the text goes through
    // UTF-16.
    return WideToUtf8(ToWide(CP_ACP, text));
}

std::optional<std::wstring> ExpandEnvironment(const std::wstring& text) {
    std::wstring result(MAX_PATH, L'\0');
    // Each round retries with the length the previous call asked for; after four rounds the
    // expansion is given up.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = ExpandEnvironmentStringsW(text.c_str(), result.data(),
                                                       static_cast<DWORD>(result.size()));
        if (length == 0) {
            return std::nullopt;
        }
        // The returned length counts the terminating null, so a result of 12 that fits is cut to
        // 11 characters; a larger result, such as 300 for a 260 buffer, means the buffer was too
        // small.
        if (length <= result.size()) {
            result.resize(length - 1);
            return result;
        }
        result.assign(length, L'\0');
    }
    return std::nullopt;
}

} // namespace korvane::platform::win
