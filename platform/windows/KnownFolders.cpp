/*
 * Reads the shell's known folders into records and redirects one of them to a new place.
 * ListKnownFolderRecords asks the known-folder manager for every id and copies each folder's
 * definition, current path, redirection capabilities and display name into a TKnownFolderRecord.
 * RedirectKnownFolder first judges the move against a fresh list of those records and hands it to
 * the shell only when no refusal text comes back. ResolveIndirectString turns a resource reference
 * into text, giving the other folders readable names in that judgement. Both public calls that use
 * the manager hold a win::TComScope while they run.
 */
#include "platform/KnownFolders.h"

#include "platform/FolderMoveRules.h"
#include "platform/ResourceReference.h"
#include "platform/windows/WinText.h"
#include "platform/windows/Wmi.h"

#include <windows.h>
#include <algorithm>
#include <cstdlib>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

namespace korvane::platform {

namespace {

using Microsoft::WRL::ComPtr;

// Cap on the ids read from the manager's array: a larger count is cut to this many.
constexpr UINT kMostFolderIds = 65536;

std::string GuidText(const GUID& id) {
    wchar_t text[64] = {};
    // StringFromGUID2 counts the terminating null, so length - 1 drops it; a result of 0 (buffer
    // too small) gives empty text.
    const int length = StringFromGUID2(id, text, 64);
    return length > 1 ? win::WideToUtf8(std::wstring_view(text, length - 1)) : std::string();
}

// Takes the text GuidText makes; text that does not parse gives nullopt, which RedirectKnownFolder
// reports as E_INVALIDARG.
std::optional<GUID> GuidOf(const std::string& text) {
    GUID id{};
    const auto wide = win::Utf8ToWide(text);
    if (FAILED(CLSIDFromString(wide.c_str(), &id))) {
        return std::nullopt;
    }
    return id;
}

// Definition fields may be null, which becomes empty text rather than a crash.
std::string TextOf(const wchar_t* text) {
    return text != nullptr ? win::WideToUtf8(text) : std::string();
}

// A text the shell allocated, copied and freed.
std::string TakeTaskText(wchar_t* text) {
    auto result = TextOf(text);
    CoTaskMemFree(text);
    return result;
}

// The creation status goes out through the parameter so a caller can turn a failure into a
// message; on failure the pointer is null.
ComPtr<IKnownFolderManager> CreateManager(HRESULT& status) {
    ComPtr<IKnownFolderManager> manager;
    status = CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&manager));
    return SUCCEEDED(status) ? manager : nullptr;
}

std::string SystemMessage(HRESULT status) {
    wchar_t* text = nullptr;
    if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&text), 0,
                       nullptr) == 0) {
        // No message for the code gives empty text.
        return {};
    }
    auto message = win::WideToUtf8(text);
    LocalFree(text);
    // System messages end in a line break, which would otherwise show in the error text.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message;
}

std::string ShellDisplayNameOf(IKnownFolder& folder) {
    PIDLIST_ABSOLUTE list = nullptr;
    // Any failure on the way gives an empty name, and RefusalOf then falls back to the canonical
    // name.
    if (FAILED(folder.GetIDList(0, &list)) || list == nullptr) {
        return {};
    }
    std::string name;
    ComPtr<IShellItem> item;
    if (SUCCEEDED(SHCreateItemFromIDList(list, IID_PPV_ARGS(&item)))) {
        wchar_t* text = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_NORMALDISPLAY, &text))) {
            name = TakeTaskText(text);
        }
    }
    CoTaskMemFree(list);
    return name;
}

// Copies every text out of the definition, so the record outlives the
// FreeKnownFolderDefinitionFields call that follows.
TKnownFolderRecord RecordOf(const KNOWNFOLDER_DEFINITION& definition, const GUID& id,
                            IKnownFolder& folder) {
    TKnownFolderRecord record;
    record.Category = static_cast<std::uint32_t>(definition.category);
    record.Name = TextOf(definition.pszName);
    record.Description = TextOf(definition.pszDescription);
    record.ParsingName = TextOf(definition.pszParsingName);
    record.LocalizedName = TextOf(definition.pszLocalizedName);
    record.Icon = TextOf(definition.pszIcon);
    record.Attributes = definition.dwAttributes;
    record.Flags = static_cast<std::uint32_t>(definition.kfdFlags);
    record.TypeID = GuidText(definition.ftidType);
    record.Id = GuidText(id);

    KF_REDIRECTION_CAPABILITIES capabilities = 0;
    if (SUCCEEDED(folder.GetRedirectionCapabilities(&capabilities))) {
        record.RedirectionCapabilities = static_cast<std::uint32_t>(capabilities);
    }
    wchar_t* path = nullptr;
    if (SUCCEEDED(folder.GetPath(KF_FLAG_DONT_UNEXPAND, &path)) && path != nullptr) {
        const std::filesystem::path current(path);
        CoTaskMemFree(path);
        record.CurrentPath = current;
        // True only when the path can be read and is both a directory and hidden; a missing folder
        // leaves it false.
        const DWORD attributes = GetFileAttributesW(current.c_str());
        record.HiddenDirectory = attributes != INVALID_FILE_ATTRIBUTES &&
                                 (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                                 (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    }
    record.ShellDisplayName = ShellDisplayNameOf(folder);
    return record;
}

std::filesystem::path ProfileFolder() {
    wchar_t* path = nullptr;
    std::filesystem::path profile;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path)) && path != nullptr) {
        profile = path;
    }
    // Called even when the lookup failed, since CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return profile;
}

// The refusal the shell would not make: it compares paths as text and moves a folder that is the
// profile, or holds another known folder, as readily as any other.
std::string RefusalOf(const TKnownFolderRecord& folder, const std::filesystem::path& target,
                      const std::vector<TKnownFolderRecord>& records) {
    std::error_code error;
    const auto source = ReadFolderPlace(*folder.CurrentPath, error);
    // A place that cannot be read for either side gives no refusal: the shell alone then decides.
    if (error) {
        return {};
    }
    const auto place = ReadFolderPlace(target, error);
    if (error) {
        return {};
    }
    // The other folders the user may move, as the default-folders page has them: only a move of
    // one of those could take another's files along.
    std::vector<TStandardFolderPlace> others;
    for (const auto& record : records) {
        // Skips the folder itself, folders with no path, any whose capabilities are not exactly
        // kRedirectable, and categories other than per-user and common.
        if (record.Id == folder.Id || !record.CurrentPath ||
            record.RedirectionCapabilities != kRedirectable ||
            (record.Category != kCategoryPerUser && record.Category != kCategoryCommon)) {
            continue;
        }
        auto other = ReadFolderPlace(*record.CurrentPath, error);
        if (error) {
            continue;
        }
        // Name preference: the resolved localized name, else the shell display name, else the
        // canonical name.
        auto name = record.LocalizedName.empty() ? std::string()
                                                 : ResolveIndirectString(record.LocalizedName);
        if (name.empty()) {
            name = record.ShellDisplayName.empty() ? record.Name : record.ShellDisplayName;
        }
        others.push_back({std::move(name), std::move(other)});
    }
    std::error_code homeError;
    return MoveRefusalText(
        JudgeFolderMove(source, place, ReadFolderPlace(ProfileFolder(), homeError), others));
}

} // namespace

// A failed manager or id list gives an empty vector; a folder whose object or definition cannot be
// read is left out, so the result may hold fewer records than ids.
std::vector<TKnownFolderRecord> ListKnownFolderRecords() {
    std::vector<TKnownFolderRecord> records;
    const win::TComScope com;
    HRESULT status = S_OK;
    const auto manager = CreateManager(status);
    if (!manager) {
        return records;
    }
    KNOWNFOLDERID* ids = nullptr;
    UINT count = 0;
    if (FAILED(manager->GetFolderIds(&ids, &count)) || ids == nullptr) {
        return records;
    }
    for (UINT i = 0; i < std::min(count, kMostFolderIds); ++i) {
        ComPtr<IKnownFolder> folder;
        if (FAILED(manager->GetFolder(ids[i], &folder))) {
            continue;
        }
        KNOWNFOLDER_DEFINITION definition{};
        if (FAILED(folder->GetFolderDefinition(&definition))) {
            continue;
        }
        records.push_back(RecordOf(definition, ids[i], *folder.Get()));
        // Safe to free here because RecordOf has already copied the strings.
        FreeKnownFolderDefinitionFields(&definition);
    }
    // The id array belongs to the caller once GetFolderIds succeeds.
    CoTaskMemFree(ids);
    return records;
}

// An unparsable reference, an unexpandable module path or a module that will not load each give
// empty text.
std::string ResolveIndirectString(std::string_view reference) {
    const auto parsed = ParseResourceReference(reference);
    if (!parsed) {
        return {};
    }
    const auto module = win::ExpandEnvironment(win::Utf8ToWide(parsed->Module));
    if (!module) {
        return {};
    }
    // Mapped as data only: none of the module's code runs.
    const HMODULE library = LoadLibraryExW(
        module->c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (library == nullptr) {
        return {};
    }
    std::string result;
    if (parsed->Number) {
        std::wstring buffer(65535, L'\0');
        // The sign of the number is dropped, so a reference number of -5 loads string 5;
        // LoadStringW returns the length without the null, and 0 leaves the result empty.
        const int length = LoadStringW(library, static_cast<UINT>(std::abs(*parsed->Number)),
                                       buffer.data(), static_cast<int>(buffer.size()));
        if (length > 0) {
            result = win::WideToUtf8(std::wstring_view(buffer.data(), length));
        }
    }
    FreeLibrary(library);
    return result;
}

// Order: manager and id, then the refusal check, then the shell's Redirect; each early return
// carries its reason in ErrorText with Success left false.
TRedirectResult RedirectKnownFolder(const TKnownFolderRecord& folder,
                                    const std::filesystem::path& target, bool moveContents,
                                    void* parentWindow) {
    TRedirectResult result;
    const win::TComScope com;
    HRESULT status = S_OK;
    const auto manager = CreateManager(status);
    const auto id = GuidOf(folder.Id);
    if (!manager || !id) {
        // When the manager exists only the id failed, so E_INVALIDARG names the cause; otherwise
        // the creation status does.
        result.ErrorText = SystemMessage(manager ? E_INVALIDARG : status);
        return result;
    }
    if (folder.CurrentPath) {
        // The records are listed anew so the other folders' places are current; a folder with no
        // current path skips the check.
        result.ErrorText = RefusalOf(folder, target, ListKnownFolderRecords());
        if (!result.ErrorText.empty()) {
            return result;
        }
    }
    KF_REDIRECT_FLAGS flags = KF_REDIRECT_WITH_UI;
    if (moveContents) {
        // Moving contents copies them to the target and then deletes them from the source.
        flags |= KF_REDIRECT_COPY_CONTENTS | KF_REDIRECT_DEL_SOURCE_CONTENTS;
    }
    // A zero id with a count of 0: no folder is excluded from the move.
    const KNOWNFOLDERID noExclusion{};
    wchar_t* error = nullptr;
    status = manager->Redirect(*id, static_cast<HWND>(parentWindow), flags, target.c_str(), 0,
                               &noExclusion, &error);
    // Taken whatever the status, so the shell's buffer is always freed; a null text becomes empty.
    result.ErrorText = TakeTaskText(error);
    result.Success = SUCCEEDED(status);
    // The shell leaves the text out for some failures; the user still learns why.
    if (!result.Success && result.ErrorText.empty()) {
        result.ErrorText = SystemMessage(status);
    }
    return result;
}

} // namespace korvane::platform
