/*
 * Opens folders and reads, removes and lists their entries by name relative to an open folder, so
 * a scan can walk a tree without leaving it through a link or onto another volume. A TOpenFolder
 * holds a handle, its long path and its identity. Subfolders and parents are opened from that path
 * and inherit its hold, and entries are reached by joining the path with a name. TFolderReader
 * lists one open folder with a find handle that reads one entry ahead.
 */
#include "platform/FolderReader.h"

#include "platform/PathErrors.h"
#include "platform/PathForms.h"
#include "platform/windows/WinError.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/WinPath.h"

#include <windows.h>
#include <utility>
#include <vector>

// Every object is opened without following a reparse point, and a handle counts as the object
// asked for only when the volume's own name for it equals the path asked: a junction or link on
// the way makes the names differ, and so does a Linux link under Wine, which presents it as its
// target even when asked not to follow it.
namespace korvane::platform {

namespace {

using win::THandle;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Without delete sharing, others cannot delete or rename the object while a held folder's handle
// is open.
constexpr DWORD kShareNoDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kNoFollow = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

HANDLE OpenNoFollow(const std::wstring& path, DWORD access, DWORD share) {
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, kNoFollow, nullptr);
}

struct TObjectFacts {
    TItemIdentity Identity;
    DWORD Attributes = 0;
    std::int64_t Size = 0;

    // A reparse point is never a folder here, even with the directory bit set, so a junction is
    // not walked into.
    bool IsFolder() const {
        return (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
               (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    }
    TEntryKind Kind() const {
        if (IsFolder()) {
            return TEntryKind::Folder;
        }
        // Example: a junction has both bits and is Other; a plain file has neither and is File.
        return (Attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY |
                              FILE_ATTRIBUTE_DEVICE)) != 0
                   ? TEntryKind::Other
                   : TEntryKind::File;
    }
};

bool ReadFacts(HANDLE handle, TObjectFacts& facts) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return false;
    }
    facts.Identity = {info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    facts.Attributes = info.dwFileAttributes;
    facts.Size = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 |
                                           info.nFileSizeLow);
    return true;
}

// Compares the path asked, stripped to the form the volume reports, with the handle's name on its
// volume, ignoring case.
bool NamesItself(HANDLE handle, const std::wstring& path) {
    std::wstring_view asked = path;
    if (asked.starts_with(L"\\\\?\\UNC\\")) {
        asked.remove_prefix(7); // "\\server\share\..." as the volume names it
    } else if (asked.size() >= 6 && asked.starts_with(L"\\\\?\\") && asked[5] == L':') {
        asked.remove_prefix(6);
    } else {
        return false;
    }
    while (asked.size() > 1 && asked.ends_with(L'\\')) {
        asked.remove_suffix(1);
    }
    // The buffer has room for the asked length plus 64 characters. A longer real name makes the
    // call fail, and the names then count as different.
    std::vector<std::uint8_t> buffer(sizeof(FILE_NAME_INFO) +
                                     (asked.size() + 64) * sizeof(wchar_t));
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(),
                                      static_cast<DWORD>(buffer.size()))) {
        return false;
    }
    const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
    std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
    if (asked.empty()) {
        asked = L"\\";
    }
    // TRUE makes the ordinal comparison ignore case.
    return CompareStringOrdinal(name.data(), static_cast<int>(name.size()), asked.data(),
                                static_cast<int>(asked.size()), TRUE) == CSTR_EQUAL;
}

std::wstring Child(const std::wstring& folder, TNativeStringView name) {
    return path_forms::NativeJoin(folder, name);
}

// Opens the object at `path` as a folder: a real folder, reached through no reparse point.
TOpenFolder OpenFolderAt(const std::wstring& path, TFolderHold hold, std::error_code& error,
                         TObjectFacts& facts) {
    error.clear();
    // The hold chosen here stays with the folder and is passed on to every subfolder and parent
    // opened from it.
    THandle handle(OpenNoFollow(path, FILE_READ_ATTRIBUTES,
                                hold == TFolderHold::Held ? kShareNoDelete : kShareAll));
    if (!handle.IsOpen()) {
        error = win::ErrorOf(GetLastError());
        return {};
    }
    if (!ReadFacts(handle.Get(), facts)) {
        error = win::ErrorOf(GetLastError());
        return {};
    }
    // The reparse test comes before the folder test, so a junction to a folder reports ThroughLink
    // rather than not_a_directory.
    if ((facts.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        !NamesItself(handle.Get(), path)) {
        error = TPathError::ThroughLink;
        return {};
    }
    if (!facts.IsFolder()) {
        error = std::make_error_code(std::errc::not_a_directory);
        return {};
    }
    // Release hands the handle to the folder, so the guard's destructor does not close it.
    return TOpenFolder::Adopt(handle.Release(), path, facts.Identity, hold);
}

std::wstring WithoutTrailingDelimiters(std::wstring path) {
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/') &&
           !path.ends_with(L":\\")) {
        path.pop_back();
    }
    return path;
}

} // namespace

// Wraps a handle that has already been checked; from here on the folder owns it and closes it.
TOpenFolder TOpenFolder::Adopt(void* handle, std::wstring path, TItemIdentity identity,
                               TFolderHold hold) {
    TOpenFolder folder;
    folder.FHandle = handle;
    folder.FPath = std::move(path);
    folder.FIdentity = identity;
    folder.FHold = hold;
    return folder;
}

TOpenFolder::~TOpenFolder() {
    Close();
}

TOpenFolder::TOpenFolder(TOpenFolder&& other) noexcept
    : FIdentity(other.FIdentity), FHandle(std::exchange(other.FHandle, nullptr)),
      FPath(std::move(other.FPath)), FHold(other.FHold) {}

// The target's own handle is closed first, and the source is left without one.
TOpenFolder& TOpenFolder::operator=(TOpenFolder&& other) noexcept {
    if (this != &other) {
        Close();
        FIdentity = other.FIdentity;
        FHandle = std::exchange(other.FHandle, nullptr);
        FPath = std::move(other.FPath);
        FHold = other.FHold;
    }
    return *this;
}

void TOpenFolder::Close() {
    if (FHandle != nullptr) {
        CloseHandle(FHandle);
        FHandle = nullptr;
    }
}

bool TOpenFolder::IsOpen() const {
    return FHandle != nullptr;
}

TOpenFolder TOpenFolder::OpenPath(const std::filesystem::path& path, std::error_code& error,
                                  TFolderHold hold) {
    if (path_forms::WindowsHasDotComponent(path.native())) {
        error = TPathError::DotComponent;
        return {};
    }
    // An empty path opens the current folder. A path that ends in a bare drive after trimming gets
    // its backslash back, so that drive's root is what opens.
    auto longPath = win::LongPath(path.empty() ? std::filesystem::current_path() : path);
    longPath = WithoutTrailingDelimiters(std::move(longPath));
    if (longPath.ends_with(L':')) {
        longPath += L'\\';
    }
    TObjectFacts facts;
    return OpenFolderAt(longPath, hold, error, facts);
}

TOpenFolder TOpenFolder::OpenSubfolder(TNativeStringView name, std::error_code& error) const {
    TObjectFacts facts;
    TOpenFolder child = OpenFolderAt(Child(FPath, name), FHold, error, facts);
    // A subfolder on another volume, a mount point, is refused; the opened child is closed as it
    // goes out of scope.
    if (!error && facts.Identity.Device != FIdentity.Device) {
        error = TPathError::MountPoint;
        return {};
    }
    return child;
}

TOpenFolder TOpenFolder::OpenParent(std::error_code& error) const {
    const auto parent = path_forms::NativeSplitLast(FPath).Folder;
    // An empty parent part means nothing lies above this path.
    if (parent.empty()) {
        error = TPathError::FileSystemRoot;
        return {};
    }
    TObjectFacts facts;
    return OpenFolderAt(WithoutTrailingDelimiters(parent), FHold, error, facts);
}

// A mounted volume's root is told apart by a device number that differs from this folder's.
bool TOpenFolder::IsMountRootBelow(const TOpenFolder& child) const {
    return child.FIdentity.Device != FIdentity.Device;
}

std::error_code TOpenFolder::ReadStatus(TNativeStringView name, TEntryStatus& status) const {
    const auto path = Child(FPath, name);
    const THandle handle(OpenNoFollow(path, FILE_READ_ATTRIBUTES, kShareAll));
    TObjectFacts facts;
    FILE_STANDARD_INFO standard{};
    if (!handle.IsOpen() || !ReadFacts(handle.Get(), facts) ||
        !GetFileInformationByHandleEx(handle.Get(), FileStandardInfo, &standard,
                                      sizeof(standard))) {
        return win::ErrorOf(GetLastError());
    }
    // The name test comes after the facts are read, so a failed open reports the system error, not
    // ThroughLink.
    if (!NamesItself(handle.Get(), path)) {
        return TPathError::ThroughLink;
    }
    status.Kind = facts.Kind();
    status.Length = facts.Size;
    status.Allocated = standard.AllocationSize.QuadPart;
    // Length is the end-of-file size, and Allocated is the space the volume gives the entry; the
    // link count comes from the standard info.
    status.Links = standard.NumberOfLinks;
    status.Identity = facts.Identity;
    return {};
}

namespace {

// For an entry opened itself for deletion (never what a link leads to): what it is, refused when
// the path reaches it through a link.
std::error_code ReadDeletable(const THandle& handle, const std::wstring& path,
                              TObjectFacts& facts) {
    if (!handle.IsOpen() || !ReadFacts(handle.Get(), facts)) {
        return win::ErrorOf(GetLastError());
    }
    if (!NamesItself(handle.Get(), path)) {
        return TPathError::ThroughLink;
    }
    return {};
}

// The object goes when its last handle closes.
std::error_code DeleteOpened(const THandle& handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(handle.Get(), FileDispositionInfo, &disposition,
                                    sizeof(disposition))) {
        return win::ErrorOf(GetLastError());
    }
    return {};
}

} // namespace

// Deleted through its own handle, so what goes is exactly the object opened: a file, a link to
// a file or a folder link (which goes as a link, its target untouched). A real folder never goes.
std::error_code TOpenFolder::RemoveFile(TNativeStringView name) const {
    const auto path = Child(FPath, name);
    // DELETE access is requested at open, so setting the disposition later needs no second open.
    const THandle handle(OpenNoFollow(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll));
    TObjectFacts facts;
    if (const auto error = ReadDeletable(handle, path, facts)) {
        return error;
    }
    // A folder link has the reparse bit, so IsFolder is false and it is deleted as a link.
    if (facts.IsFolder()) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    return DeleteOpened(handle);
}

// Removed through its own handle, so what goes is exactly the folder checked; the system refuses
// one that is not empty.
std::error_code TOpenFolder::RemoveEmptyFolder(TNativeStringView name,
                                               const TItemIdentity& expected) const {
    const auto path = Child(FPath, name);
    const THandle handle(OpenNoFollow(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll));
    TObjectFacts facts;
    if (const auto error = ReadDeletable(handle, path, facts)) {
        return error;
    }
    // A different identity means another folder took the name after it was checked.
    if (!facts.IsFolder() || facts.Identity != expected) {
        return TPathError::Changed;
    }
    return DeleteOpened(handle);
}

// Find state for one listing: the handle, plus Data, which holds the next entry while HaveData is
// true.
struct TFolderReader::TState {
    HANDLE Find = INVALID_HANDLE_VALUE;
    bool HaveData = false;
    WIN32_FIND_DATAW Data{};
    std::wstring Name;

    void Close() {
        if (Find != INVALID_HANDLE_VALUE) {
            FindClose(Find);
            Find = INVALID_HANDLE_VALUE;
        }
        // Clearing HaveData ends Next's loop once the handle is gone.
        HaveData = false;
    }
};

// The state exists from construction on, so Start, Next and the destructor use it without a test.
TFolderReader::TFolderReader() : FState(std::make_unique<TState>()) {}

TFolderReader::~TFolderReader() {
    FState->Close();
}

void TFolderReader::Start(const TOpenFolder& folder) {
    // Start may be called again: any earlier listing is closed and its error dropped.
    FState->Close();
    FError.clear();
    FState->Find =
        FindFirstFileExW(Child(folder.FPath, L"*").c_str(), FindExInfoBasic, &FState->Data,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (FState->Find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder with no entries at all gives an empty listing, not an error.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) {
            FError = win::ErrorOf(error);
        }
        return;
    }
    FState->HaveData = true;
}

bool TFolderReader::Next(TFolderEntry& entry) {
    TState& state = *FState;
    // Reads one entry ahead. The current entry is copied out before FindNextFileW overwrites Data,
    // and a failed advance closes the find, so the loop ends after this entry. Any failure other
    // than running out of entries is kept in FError.
    while (state.HaveData) {
        state.Name = state.Data.cFileName;
        const DWORD attributes = state.Data.dwFileAttributes;
        const auto size = static_cast<std::int64_t>(
            static_cast<std::uint64_t>(state.Data.nFileSizeHigh) << 32 | state.Data.nFileSizeLow);
        if (!FindNextFileW(state.Find, &state.Data)) {
            const DWORD error = GetLastError();
            if (error != ERROR_NO_MORE_FILES) {
                FError = win::ErrorOf(error);
            }
            state.Close();
        }
        if (state.Name == L"." || state.Name == L"..") {
            // A dot entry loops back to the next entry, or ends the listing when none is left.
            continue;
        }
        entry.Name = state.Name;
        // A reparse point is classed as Other before the directory bit is looked at, so a junction
        // is never listed as a folder.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            entry.Kind = TEntryKind::Other;
        } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            entry.Kind = TEntryKind::Folder;
        } else {
            entry.Kind =
                (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? TEntryKind::Other : TEntryKind::File;
        }
        entry.Size = size;
        return true;
    }
    return false;
}

std::optional<TItemIdentity> ReadItemIdentity(const std::filesystem::path& path) {
    // Only the final object is opened without following, and no name test is made, so a junction
    // earlier in the path is still followed and an identity is returned.
    const THandle handle(OpenNoFollow(WithoutTrailingDelimiters(win::LongPath(path)),
                                      FILE_READ_ATTRIBUTES, kShareAll));
    TObjectFacts facts;
    if (!handle.IsOpen() || !ReadFacts(handle.Get(), facts)) {
        return std::nullopt;
    }
    return facts.Identity;
}

} // namespace korvane::platform
