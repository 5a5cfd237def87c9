/*
 * Converts text in the system ANSI code page to UTF-8 by way of UTF-16, sizing each buffer with a
 * first call that passes no buffer.
 */
#include "platform/AnsiText.h"

#include <windows.h>
#include <climits>

namespace korvane::platform {

std::string AnsiToUtf8(std::string_view text) {
    // The API takes int lengths, so text longer than INT_MAX yields an empty string, as does empty
    // text.
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int inLength = static_cast<int>(text.size());
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, text.data(), inLength, nullptr, 0);
    // A length of zero from either conversion means it failed.
    if (wideLength <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), inLength, wide.data(), wideLength);
    const int outLength =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (outLength <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(outLength), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, out.data(), outLength, nullptr,
                        nullptr);
    return out;
}

} // namespace korvane::platform
