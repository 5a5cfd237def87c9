/*
 * Reads version text and raw data that are linked into Windows program files as resources, and
 * returns each as a std::string, or as nothing when it is absent.
 */
#include "platform/windows/ProgramResources.h"

#include "platform/OSVersionRules.h"
#include "platform/windows/WinText.h"

#include <windows.h>
#include <vector>

namespace korvane::platform::win {

std::string FileVersionOf(const std::filesystem::path& programFile) {
    const std::wstring& file = programFile.native();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) {
        return {};
    }
    std::vector<std::uint8_t> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) {
        return {};
    }
    void* translations = nullptr;
    UINT translationsSize = 0;
    // The translation table holds pairs of WORDs, a language and a code page. Only the first pair
    // is used to build the query, and a table shorter than one pair gives an empty result.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translations,
                        &translationsSize) ||
        translationsSize < 2 * sizeof(WORD)) {
        return {};
    }
    const auto* pair = static_cast<const WORD*>(translations);
    const auto query = os_rules::FileVersionQueryPath(pair[0], pair[1]);
    void* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), &text, &length) || length == 0) {
        return {};
    }
    // VerQueryValueW gives a string's length in wide characters, and that length may include the
    // terminator, so trailing zeros are trimmed before conversion.
    std::wstring version(static_cast<const wchar_t*>(text), length);
    while (!version.empty() && version.back() == L'\0') {
        version.pop_back();
    }
    return WideToUtf8(version);
}

std::optional<std::string> ProgramRawData(const wchar_t* name) {
    const HRSRC found = FindResourceW(nullptr, name, RT_RCDATA);
    if (found == nullptr) {
        return std::nullopt;
    }
    const HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return std::nullopt;
    }
    // The length comes from SizeofResource rather than from any terminator, and the bytes are
    // copied out of the mapped resource.
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

} // namespace korvane::platform::win
