#include "platform/PathErrors.h"
#include "platform/windows/WinText.h"

#include <windows.h>

namespace korvane::platform {

// The C library's texts for portable errors; the system's own wording for Win32 errors, which
// the C++ library of MinGW does not know.
std::string ErrorText(const std::error_code& error) {
    if (error.category() != std::system_category()) {
        return error.message();
    }
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&text), 0,
        nullptr);
    if (length == 0 || text == nullptr) {
        return "Windows error " + std::to_string(error.value());
    }
    std::wstring_view message(text, length);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.remove_suffix(1);
    }
    auto result = win::WideToUtf8(message);
    LocalFree(text);
    return result;
}

} // namespace korvane::platform
