/*
 * Hands paths and URLs to the Windows shell. It can open a file with its default program or fall
 * back to the Open With dialog, show a path in Explorer or on its Properties sheet, and start
 * dfrgui.exe, or dfrg.msc when that is absent. Each call returns only whether the shell accepted
 * the request.
 */
#include "platform/ShellActions.h"

#include "platform/PathForms.h"

// windows.h first: the shell headers build on its declarations.
// clang-format off
#include <windows.h>
// clang-format on
#include <shellapi.h>
#include <shlobj.h>

namespace korvane::platform {

namespace {

namespace fs = std::filesystem;

bool ShellOpen(const wchar_t* verb, const wchar_t* file, const wchar_t* parameters) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, verb, file, parameters, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a pseudo-handle: a value above 32 means success, and 32 or less is an
    // error code.
    return result > 32;
}

// Switches the 32-bit file-system redirection off for the calling thread while it lives.
class TRedirectionOff {
public:
    TRedirectionOff() { FOff = Wow64DisableWow64FsRedirection(&FOldValue) != FALSE; }
    ~TRedirectionOff() {
        if (FOff) {
            Wow64RevertWow64FsRedirection(FOldValue);
        }
    }
    TRedirectionOff(const TRedirectionOff&) = delete;
    TRedirectionOff& operator=(const TRedirectionOff&) = delete;

private:
    PVOID FOldValue = nullptr;
    bool FOff = false;
};

} // namespace

bool OpenWithFallback(const fs::path& path) {
    if (path.empty()) {
        return false;
    }
    // The shell parses paths without the long-path prefix.
    const auto file = path_forms::WindowsShortForm(path.native());
    if (ShellOpen(nullptr, file.c_str(), nullptr)) {
        return true;
    }
    // When no program opens the file, the shell's Open With dialog is started through rundll32,
    // with the short form of the path as its argument.
    const std::wstring parameters = L"shell32.dll,OpenAs_RunDLL " + file;
    return ShellOpen(L"open", L"rundll32.exe", parameters.c_str());
}

bool ShowInExplorer(const fs::path& path) {
    return ShellOpen(L"open", L"explorer", path.c_str());
}

bool ShowProperties(const fs::path& path) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_INVOKEIDLIST;
    info.lpVerb = L"properties";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

bool OpenUrl(const std::string& url) {
    if (url.empty()) {
        return false;
    }
    // The URL is widened byte by byte, so each char becomes one wide character with no UTF-8
    // decoding.
    const std::wstring wide(url.begin(), url.end());
    return ShellOpen(L"open", wide.c_str(), nullptr);
}

bool StartDiskUtility() {
    wchar_t systemFolder[MAX_PATH] = {};
    if (FAILED(
            SHGetFolderPathW(nullptr, CSIDL_SYSTEM, nullptr, SHGFP_TYPE_CURRENT, systemFolder))) {
        return false;
    }
    // In a 32-bit process, the system folder would otherwise be redirected to its 32-bit
    // counterpart. Redirection stays off until redirectionOff is destroyed, which happens after
    // ShellExecuteExW returns.
    TRedirectionOff redirectionOff;
    fs::path program = fs::path(systemFolder) / L"dfrgui.exe";
    std::error_code error;
    if (!fs::exists(program, error)) {
        program = fs::path(systemFolder) / L"dfrg.msc";
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_HMONITOR;
    info.hMonitor = MonitorFromWindow(GetActiveWindow(), MONITOR_DEFAULTTOPRIMARY);
    info.lpFile = program.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

} // namespace korvane::platform
