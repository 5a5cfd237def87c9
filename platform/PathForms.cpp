#include "platform/PathForms.h"

#include <array>

namespace korvane::path_forms {

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::array<std::wstring_view, 2> kUncPrefixes{L"\\\\?\\UNC\\", L"\\\\.\\UNC\\"};
constexpr std::array<std::wstring_view, 2> kShortPrefixes{L"\\\\?\\", L"\\\\.\\"};

bool IsDelimiter(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Length of the prefix the path starts with, 0 for none.
std::size_t PrefixLength(std::wstring_view path) {
    for (const auto prefix : kUncPrefixes) {
        if (path.starts_with(prefix)) {
            return prefix.size();
        }
    }
    for (const auto prefix : kShortPrefixes) {
        if (path.starts_with(prefix)) {
            return prefix.size();
        }
    }
    return 0;
}

} // namespace

std::wstring WindowsLongForm(std::wstring_view path) {
    if (PrefixLength(path) > 0) {
        return std::wstring(path);
    }
    std::wstring result(kLongPrefix);
    result += path;
    return result;
}

std::wstring WindowsShortForm(std::wstring_view path) {
    return std::wstring(path.substr(PrefixLength(path)));
}

std::wstring WindowsFolderKey(std::wstring_view path) {
    auto key = WindowsLongForm(path);
    const auto prefix = PrefixLength(key);
    while (key.size() > prefix && IsDelimiter(key.back())) {
        key.pop_back();
    }
    return key;
}

std::wstring WindowsParentKey(std::wstring_view key) {
    const auto prefix = PrefixLength(key);
    const auto body = key.substr(prefix);
    const auto slash = body.find_last_of(L"\\/");
    if (slash == std::wstring_view::npos || slash == 0) {
        return {};
    }
    return std::wstring(key.substr(0, prefix + slash));
}

std::string PosixFolderKey(std::string_view absolutePath) {
    while (absolutePath.size() > 1 && absolutePath.back() == '/') {
        absolutePath.remove_suffix(1);
    }
    return std::string(absolutePath);
}

std::string PosixParentKey(std::string_view key) {
    if (key.size() <= 1) {
        return {};
    }
    const auto slash = key.find_last_of('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : std::string(key.substr(0, slash));
}

#ifdef _WIN32
TNativeString NativeFolderKey(const std::filesystem::path& absolutePath) {
    return WindowsFolderKey(absolutePath.native());
}

TNativeString NativeParentKey(TNativeStringView key) {
    return WindowsParentKey(key);
}

std::size_t NativeParentKeyLength(TNativeStringView key) {
    const auto prefix = PrefixLength(key);
    const auto slash = key.substr(prefix).find_last_of(L"\\/");
    return slash == std::wstring_view::npos || slash == 0 ? 0 : prefix + slash;
}
#else
TNativeString NativeFolderKey(const std::filesystem::path& absolutePath) {
    return PosixFolderKey(absolutePath.native());
}

TNativeString NativeParentKey(TNativeStringView key) {
    return PosixParentKey(key);
}

std::size_t NativeParentKeyLength(TNativeStringView key) {
    if (key.size() <= 1) {
        return 0;
    }
    const auto slash = key.find_last_of('/');
    if (slash == std::string_view::npos) {
        return 0;
    }
    return slash == 0 ? 1 : slash;
}
#endif

} // namespace korvane::path_forms
