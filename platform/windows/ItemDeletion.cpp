#include "platform/ItemDeletion.h"

#include "platform/ListedFolder.h"
#include "platform/windows/WinPath.h"

#include <windows.h>
#include <memory>
#include <string>
#include <vector>

// Windows keeps a folder from being renamed or removed while a handle to it is open without
// FILE_SHARE_DELETE. The deletion holds such a handle on the collected folder and on every folder
// on the way down to the one whose files it deletes, after checking that each is still the folder
// that was listed; paths through those folders therefore keep naming what was listed. Each file
// is then opened without following a link and deleted through its handle, so what is removed is
// exactly the object that was opened.
namespace korvane::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kShareNoDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kNoFollow = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

class THandle {
public:
    explicit THandle(HANDLE handle) : FHandle(handle) {}
    ~THandle() {
        if (IsOpen()) {
            CloseHandle(FHandle);
        }
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    HANDLE Get() const { return FHandle; }
    bool IsOpen() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

HANDLE OpenNoFollow(const std::wstring& path, DWORD access, DWORD share) {
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, kNoFollow, nullptr);
}

struct TObjectFacts {
    TItemIdentity Identity;
    DWORD Attributes = 0;

    bool IsFolder() const {
        return (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
               (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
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
    return true;
}

// True when the handle names the object at the path itself. A link that the system does not
// present as a reparse point (Wine shows a Linux link as its target, even when asked not to
// follow it) is opened as its target: its name on the volume then differs, and nothing is done
// through it.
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
    return CompareStringOrdinal(name.data(), static_cast<int>(name.size()), asked.data(),
                                static_cast<int>(asked.size()), TRUE) == CSTR_EQUAL;
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

// Deletes the object the path names now, without following a link: a file, a link to a file or
// a folder link (which goes as a link, its target untouched). A real folder is never removed,
// nor an object other than the one expected.
bool DeleteOneObject(const std::wstring& path, const std::optional<TItemIdentity>& expected) {
    const THandle handle(OpenNoFollow(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll));
    TObjectFacts facts;
    if (!handle.IsOpen() || !NamesItself(handle.Get(), path) || !ReadFacts(handle.Get(), facts) ||
        facts.IsFolder() || (expected && facts.Identity != *expected)) {
        return false;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle.Get(), FileDispositionInfo, &disposition,
                                      sizeof(disposition)) != FALSE;
}

std::wstring Child(const std::wstring& folder, const std::wstring& name) {
    return folder.ends_with(L'\\') ? folder + name : folder + L'\\' + name;
}

// Lists the folder and every real folder below it; folders that cannot be opened or read are
// left out with everything in them.
void ListFolder(const std::wstring& path, TListedFolder& folder) {
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileExW(Child(path, L"*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::size_t> subfolders;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const bool realFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                                (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        if (realFolder) {
            subfolders.push_back(folder.Entries.size());
        }
        folder.Entries.push_back({name, realFolder ? std::make_unique<TListedFolder>() : nullptr});
    } while (FindNextFileW(find, &data));
    FindClose(find);

    for (const auto index : subfolders) {
        auto& entry = folder.Entries[index];
        const auto childPath = Child(path, entry.Name);
        const THandle child(OpenNoFollow(childPath, FILE_READ_ATTRIBUTES, kShareAll));
        TObjectFacts facts;
        if (!child.IsOpen() || !ReadFacts(child.Get(), facts)) {
            entry.Name.clear();
            continue;
        }
        if (!facts.IsFolder() || !NamesItself(child.Get(), childPath)) {
            entry.Folder.reset(); // became a file or a link since the listing: removed as such
            continue;
        }
        entry.Folder->Identity = facts.Identity;
        ListFolder(childPath, *entry.Folder);
    }
}

// Opens the folder so that it cannot be renamed or removed while the handle lives, and checks
// that it is the listed one.
HANDLE PinFolder(const std::wstring& path, const TItemIdentity& identity) {
    const HANDLE handle = OpenNoFollow(path, FILE_READ_ATTRIBUTES, kShareNoDelete);
    TObjectFacts facts;
    if (handle == INVALID_HANDLE_VALUE) {
        return handle;
    }
    if (!ReadFacts(handle, facts) || !facts.IsFolder() || facts.Identity != identity ||
        !NamesItself(handle, path)) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

void DeleteListed(const std::wstring& path, const TListedFolder& folder, IDeletionSink& sink) {
    for (const auto& entry : folder.Entries) {
        if (entry.Name.empty()) {
            continue;
        }
        const auto childPath = Child(path, entry.Name);
        if (!entry.Folder) {
            sink.FileTried(DeleteOneObject(childPath, std::nullopt));
            continue;
        }
        const THandle pinned(PinFolder(childPath, entry.Folder->Identity));
        if (!pinned.IsOpen()) {
            CountAsFailed(*entry.Folder, sink);
            continue;
        }
        DeleteListed(childPath, *entry.Folder, sink);
    }
}

} // namespace

std::optional<TItemIdentity> ReadItemIdentity(const std::filesystem::path& path) {
    const THandle handle(OpenNoFollow(win::LongPath(path), FILE_READ_ATTRIBUTES, kShareAll));
    TObjectFacts facts;
    if (!handle.IsOpen() || !ReadFacts(handle.Get(), facts)) {
        return std::nullopt;
    }
    return facts.Identity;
}

TItemOutcome DeleteCollectedItem(const std::filesystem::path& item,
                                 const std::optional<TItemIdentity>& expected,
                                 IDeletionSink& sink) {
    std::wstring path = win::LongPath(item);
    while (path.size() > 7 && path.ends_with(L'\\')) {
        path.pop_back();
    }
    // A whole drive is never a collected item.
    if (path.size() <= 7) {
        return TItemOutcome::Unreadable;
    }
    TObjectFacts facts;
    {
        const THandle handle(OpenNoFollow(path, FILE_READ_ATTRIBUTES, kShareAll));
        if (!handle.IsOpen()) {
            return IsMissing(GetLastError()) ? TItemOutcome::Missing : TItemOutcome::Unreadable;
        }
        if (!ReadFacts(handle.Get(), facts) || !NamesItself(handle.Get(), path)) {
            return TItemOutcome::Unreadable;
        }
    }
    if (expected && facts.Identity != *expected) {
        return TItemOutcome::Changed;
    }
    if (!facts.IsFolder()) {
        sink.FileTried(DeleteOneObject(path, facts.Identity));
        return TItemOutcome::Done;
    }
    const THandle pinned(PinFolder(path, facts.Identity));
    if (!pinned.IsOpen()) {
        return IsMissing(GetLastError()) ? TItemOutcome::Missing : TItemOutcome::Changed;
    }
    TListedFolder listing;
    listing.Identity = facts.Identity;
    ListFolder(path, listing);
    DeleteListed(path, listing, sink);
    return TItemOutcome::Done;
}

} // namespace korvane::platform
