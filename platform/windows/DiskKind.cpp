#include "platform/DiskKind.h"

#include "platform/windows/VolumeQueries.h"

#include <cwctype>
#include <string_view>

namespace korvane::platform {

namespace {

// The drive letter of "C:\..." or "\\?\C:\..."; 0 for a share or a volume without a letter.
wchar_t LetterOf(std::wstring_view path) {
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) {
        path.remove_prefix(4);
    }
    if (path.size() < 2 || path[1] != L':' || !std::iswalpha(path[0]) || path[0] > L'z') {
        return 0;
    }
    return static_cast<wchar_t>(std::towupper(path[0]));
}

} // namespace

TDiskKind DiskKindOf(const std::filesystem::path& path) {
    const wchar_t letter = LetterOf(path.native());
    if (letter == 0) {
        return TDiskKind::Unknown;
    }
    const auto seeks = win::IncursSeekPenalty(letter);
    if (!seeks) {
        return TDiskKind::Unknown;
    }
    return *seeks ? TDiskKind::Spinning : TDiskKind::Solid;
}

} // namespace korvane::platform
