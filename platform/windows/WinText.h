#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions between the engine's UTF-8 texts and the UTF-16 texts of the Win32 calls.
namespace korvane::platform::win {

std::wstring Utf8ToWide(std::string_view text);
// Unpaired surrogates become replacement characters.
std::string WideToUtf8(std::wstring_view text);
// Single-byte text in the system's ANSI code page (the text of firmware and device strings).
std::string AnsiCodePageToUtf8(std::string_view text);

// The text with its %NAME% environment references expanded; nothing when expansion fails.
std::optional<std::wstring> ExpandEnvironment(const std::wstring& text);

} // namespace korvane::platform::win
