#pragma once

// The platform layer: one header per operating-system concern (path forms, folder reading, drives,
// deletion, known folders, shell actions, ...), each implemented once under posix/ and once under
// windows/; a concern one system lacks lives under that system's folder only. It may use the base
// layer, never an engine subsystem or Qt.

#include "base/NativeString.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The path forms used as folder-size keys and for look-ups.
//
// Windows paths take a long form with the extended-length prefix "\\?\" (which lifts the
// 260-character limit) and a short form without any of the prefixes "\\?\", "\\.\", "\\?\UNC\"
// and "\\.\UNC\". The canonical folder key is the long form without a trailing delimiter, so
// "D:\", "\\?\D:\" and "\\?\D:" all name the key "\\?\D:". These are pure functions over UTF-16
// text and are tested on every host.
//
// POSIX paths have no prefixes: the canonical key is the absolute path without a trailing "/",
// and the root stays "/".
namespace korvane::platform::path_forms {

std::wstring WindowsLongForm(std::wstring_view path);
std::wstring WindowsShortForm(std::wstring_view path);
std::wstring WindowsFolderKey(std::wstring_view path);
// The parent folder's key of a canonical key, or empty at the drive or share root.
std::wstring WindowsParentKey(std::wstring_view key);

std::string PosixFolderKey(std::string_view absolutePath);
// The parent folder's key of a canonical key, or empty for "/".
std::string PosixParentKey(std::string_view key);

// True when a component is "." or ".."; a Windows path's prefix ("\\?\", "\\.\") is not one.
bool WindowsHasDotComponent(std::wstring_view path);
bool PosixHasDotComponent(std::string_view path);

// The forms of the host system: the canonical key of an absolute path, and the key of a key's
// parent folder, empty at the top (the drive or share root, or "/").
TNativeString NativeFolderKey(const std::filesystem::path& absolutePath);
TNativeString NativeParentKey(TNativeStringView key);
// The parent's key is always a prefix of the key: its length, 0 at the top.
std::size_t NativeParentKeyLength(TNativeStringView key);
// The names of a key's folders from the top down, the key's own last: the top's whole key (the
// drive or share root, or "/"), then each folder's name below it. They view the key.
std::vector<TNativeStringView> NativeKeyNames(TNativeStringView key);

// Whether two paths that differ only in letter case name the same item: Windows' file systems
// ignore the case, POSIX ones tell the names apart.
#if defined(_WIN32)
inline constexpr bool kNativeNamesIgnoreCase = true;
#else
inline constexpr bool kNativeNamesIgnoreCase = false;
#endif

bool IsNativeDelimiter(TNativeChar c);
TNativeString NativeLongForm(TNativeStringView path);
TNativeString NativeShortForm(TNativeStringView path);
TNativeString NativeWithTrailingDelimiter(TNativeString path);
TNativeString NativeJoin(TNativeStringView folder, TNativeStringView name);
// The last component of a path, trailing delimiters ignored; a root names itself.
TNativeString NativeLastComponent(TNativeStringView path);
bool NativeHasDotComponent(TNativeStringView path);

// A path as the folder it is in (opened as given: a root keeps its delimiter; empty for the
// current folder) and its last component, trailing delimiters ignored. The name is empty when
// the path is a root: "/", a drive or a share.
struct TSplitPath {
    TNativeString Folder;
    TNativeString Name;
};
TSplitPath NativeSplitLast(TNativeStringView path);

} // namespace korvane::platform::path_forms
