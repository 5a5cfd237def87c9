/*
 * Gets the computer's name as UTF-8, or an empty string when the system call fails.
 */
#include "platform/ComputerName.h"

#include <windows.h>
#include <array>

namespace korvane::platform {

std::string GetComputerNameText() {
    std::array<wchar_t, 128> name{};
    // The buffer size goes in, and the character count without the terminator comes out, so the
    // terminator is not converted.
    DWORD size = static_cast<DWORD>(name.size());
    if (!GetComputerNameW(name.data(), &size)) {
        return {};
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(size), nullptr,
                                          0, nullptr, nullptr);
    // A non-positive byte count leaves the string empty.
    std::string text(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(size), text.data(), bytes,
                        nullptr, nullptr);
    return text;
}

} // namespace korvane::platform
