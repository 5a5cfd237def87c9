/*
 * Turns paths into the text forms used to name and find folders. Windows paths gain or lose the
 * extended-length and UNC prefixes and become keys without trailing delimiters; POSIX paths only
 * lose trailing slashes. The Windows and Posix functions are plain text work built on every host,
 * and the Native functions forward to one set or the other by _WIN32. NativeParentKey,
 * NativeParentKeyLength and NativeKeyNames walk upward through keys that NativeFolderKey makes,
 * and NativeSplitLast makes its own key first; each step cuts at the last delimiter after any
 * prefix.
 */
#include "platform/PathForms.h"

#include <algorithm>
#include <array>

namespace korvane::platform::path_forms {

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::array<std::wstring_view, 2> kUncPrefixes{L"\\\\?\\UNC\\", L"\\\\.\\UNC\\"};
constexpr std::array<std::wstring_view, 2> kShortPrefixes{L"\\\\?\\", L"\\\\.\\"};

bool IsDelimiter(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Length of the prefix the path starts with, 0 for none.
std::size_t PrefixLength(std::wstring_view path) {
    // The UNC prefixes are tried first because "\\?\" and "\\.\" also begin "\\?\UNC\" and
    // "\\.\UNC\"; in the other order, "UNC\" would be left in the body.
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

// "\\server\share\...", not one of the prefixed forms.
bool IsUncPath(std::wstring_view path) {
    // The third character rules out the "\\?\" and "\\.\" forms and a run of three delimiters, so
    // "\\srv\sh" counts and "\\.\C:" does not.
    return path.size() > 2 && IsDelimiter(path[0]) && IsDelimiter(path[1]) && path[2] != L'?' &&
           path[2] != L'.' && !IsDelimiter(path[2]);
}

// "X:\..." or "X:" alone.
bool IsDriveRooted(std::wstring_view path) {
    // A drive-relative path such as "C:dir" fails the last test and so gets no long form.
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
           (path.size() == 2 || IsDelimiter(path[2]));
}

} // namespace

std::wstring WindowsLongForm(std::wstring_view path) {
    // An already prefixed path comes back untouched, forward slashes included.
    if (PrefixLength(path) > 0) {
        return std::wstring(path);
    }
    // The prefix turns off the system's own reading of "/" as "\", so the path gets backslashes.
    std::wstring body(path);
    std::replace(body.begin(), body.end(), L'/', L'\\');
    if (IsUncPath(body)) {
        // The two leading delimiters give way to the UNC prefix: "\\srv\sh\a" becomes
        // "\\?\UNC\srv\sh\a", and likewise "D:/x" becomes "\\?\D:\x" below.
        return std::wstring(kUncPrefixes[0]) + body.substr(2);
    }
    // Only a path from a drive's root has a long form; a path rooted on no drive (one saved on
    // another system, say) or a relative one stays as it is.
    if (!IsDriveRooted(body)) {
        return body;
    }
    return std::wstring(kLongPrefix) + body;
}

std::wstring WindowsShortForm(std::wstring_view path) {
    for (const auto prefix : kUncPrefixes) {
        if (path.starts_with(prefix)) {
            // A UNC prefix gives back the two leading delimiters, so "\\?\UNC\srv\sh" becomes
            // "\\srv\sh"; any other prefix is just cut off.
            return L"\\\\" + std::wstring(path.substr(prefix.size()));
        }
    }
    return std::wstring(path.substr(PrefixLength(path)));
}

std::wstring WindowsFolderKey(std::wstring_view path) {
    auto key = WindowsLongForm(path);
    // A root without a drive ("\") keeps its one delimiter.
    const auto prefix = std::max<std::size_t>(PrefixLength(key), 1);
    // Trailing delimiters go, but never into the prefix: "D:\" becomes "\\?\D:\" and then
    // "\\?\D:", since the prefix is four characters long.
    while (key.size() > prefix && IsDelimiter(key.back())) {
        key.pop_back();
    }
    return key;
}

std::wstring WindowsParentKey(std::wstring_view key) {
    const auto prefix = PrefixLength(key);
    const auto body = key.substr(prefix);
    const auto slash = body.find_last_of(L"\\/");
    // No delimiter after the prefix, or one only at its very start, means the top: "\\?\D:\a\b"
    // gives "\\?\D:\a", then "\\?\D:", then empty.
    if (slash == std::wstring_view::npos || slash == 0) {
        return {};
    }
    return std::wstring(key.substr(0, prefix + slash));
}

bool WindowsHasDotComponent(std::wstring_view path) {
    path.remove_prefix(PrefixLength(path));
    std::size_t begin = 0;
    // The loop runs until begin passes the end, so the last part is checked too, even when it is
    // empty; empty parts between doubled delimiters never match.
    while (begin <= path.size()) {
        std::size_t end = begin;
        while (end < path.size() && !IsDelimiter(path[end])) {
            ++end;
        }
        const auto part = path.substr(begin, end - begin);
        if (part == L"." || part == L"..") {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

bool PosixHasDotComponent(std::string_view path) {
    std::size_t begin = 0;
    while (begin <= path.size()) {
        const auto end = std::min(path.find('/', begin), path.size());
        const auto part = path.substr(begin, end - begin);
        if (part == "." || part == "..") {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

std::string PosixFolderKey(std::string_view absolutePath) {
    // Only trailing slashes after the first character go, so "/a/b//" becomes "/a/b", and "/" and
    // "//" both end as "/".
    while (absolutePath.size() > 1 && absolutePath.back() == '/') {
        absolutePath.remove_suffix(1);
    }
    return std::string(absolutePath);
}

std::string PosixParentKey(std::string_view key) {
    // Both "/" and an empty key have no parent, and neither does a bare name without a slash.
    if (key.size() <= 1) {
        return {};
    }
    const auto slash = key.find_last_of('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    // A slash at the start means the parent is the root: "/a" gives "/", and "/a/b" gives "/a".
    return slash == 0 ? std::string("/") : std::string(key.substr(0, slash));
}

#ifdef _WIN32
bool IsNativeDelimiter(TNativeChar c) {
    return IsDelimiter(c);
}

TNativeString NativeLongForm(TNativeStringView path) {
    return WindowsLongForm(path);
}

TNativeString NativeShortForm(TNativeStringView path) {
    return WindowsShortForm(path);
}

bool NativeHasDotComponent(TNativeStringView path) {
    return WindowsHasDotComponent(path);
}

TSplitPath NativeSplitLast(TNativeStringView path) {
    const auto key = WindowsFolderKey(path);
    const auto parent = WindowsParentKey(key);
    if (parent.empty()) {
        return {key, {}};
    }
    // The folder gets a trailing delimiter so that a drive parent opens as its root: "C:\a\b\"
    // gives "\\?\C:\a\" and "b", and "C:\a" gives "\\?\C:\" and "a".
    return {NativeWithTrailingDelimiter(parent), key.substr(parent.size() + 1)};
}

TNativeString NativeFolderKey(const std::filesystem::path& absolutePath) {
    return WindowsFolderKey(absolutePath.native());
}

TNativeString NativeParentKey(TNativeStringView key) {
    return WindowsParentKey(key);
}

std::size_t NativeParentKeyLength(TNativeStringView key) {
    const auto prefix = PrefixLength(key);
    const auto slash = key.substr(prefix).find_last_of(L"\\/");
    // This is the same cut as WindowsParentKey, given as a length: "\\?\D:\a" gives 6, and
    // "\\?\D:" gives 0.
    return slash == std::wstring_view::npos || slash == 0 ? 0 : prefix + slash;
}
#else
bool IsNativeDelimiter(TNativeChar c) {
    return c == '/';
}

TNativeString NativeLongForm(TNativeStringView path) {
    return TNativeString(path);
}

TNativeString NativeShortForm(TNativeStringView path) {
    return TNativeString(path);
}

bool NativeHasDotComponent(TNativeStringView path) {
    return PosixHasDotComponent(path);
}

TSplitPath NativeSplitLast(TNativeStringView path) {
    const auto key = PosixFolderKey(path);
    // The root or an empty path is all folder and no name; a bare name lies in the current folder,
    // so its folder stays empty.
    if (key == "/" || key.empty()) {
        return {key, {}};
    }
    const auto slash = key.find_last_of('/');
    if (slash == std::string::npos) {
        return {{}, key};
    }
    return {slash == 0 ? std::string("/") : key.substr(0, slash), key.substr(slash + 1)};
}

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
    // "/a" gives 1, so the root keeps its slash; "/a/b" gives 2.
    return slash == 0 ? 1 : slash;
}
#endif

std::vector<TNativeStringView> NativeKeyNames(TNativeStringView key) {
    // These are the lengths of the key and of each ancestor, longest first. The loop also stops
    // when a parent is not shorter, so it always ends.
    std::vector<std::size_t> lengths{key.size()};
    for (auto length = NativeParentKeyLength(key); length > 0 && length < lengths.back();
         length = NativeParentKeyLength(key.substr(0, length))) {
        lengths.push_back(length);
    }
    std::vector<TNativeStringView> names{key.substr(0, lengths.back())};
    for (auto level = lengths.size() - 1; level > 0; --level) {
        auto start = lengths[level];
        // For "/a/b" the lengths are 4, 2 and 1, which gives the names "/", "a" and "b". A parent
        // that ends in a delimiter, as "/" does, has no delimiter after it to skip.
        if (start < key.size() && IsNativeDelimiter(key[start])) {
            ++start;
        }
        names.push_back(key.substr(start, lengths[level - 1] - start));
    }
    return names;
}

TNativeString NativeWithTrailingDelimiter(TNativeString path) {
    if (path.empty() || !IsNativeDelimiter(path.back())) {
        // An empty path becomes a lone separator.
        path += static_cast<TNativeChar>(std::filesystem::path::preferred_separator);
    }
    return path;
}

TNativeString NativeJoin(TNativeStringView folder, TNativeStringView name) {
    auto joined = NativeWithTrailingDelimiter(TNativeString(folder));
    joined += name;
    return joined;
}

TNativeString NativeLastComponent(TNativeStringView path) {
    // The short form drops any Windows prefix, so "\\?\D:\" yields "D:" and not a piece of the
    // prefix.
    auto trimmed = NativeShortForm(path);
    while (trimmed.size() > 1 && IsNativeDelimiter(trimmed.back())) {
        trimmed.pop_back();
    }
    const auto delimiter = std::find_if(trimmed.rbegin(), trimmed.rend(), IsNativeDelimiter);
    // With no delimiter, or one that is the last character (only a lone "/" or "\"), the whole
    // trimmed text comes back, so a root names itself; "/a/b/" gives "b".
    if (delimiter == trimmed.rend() || delimiter.base() == trimmed.end()) {
        return trimmed;
    }
    return TNativeString(delimiter.base(), trimmed.end());
}

} // namespace korvane::platform::path_forms
