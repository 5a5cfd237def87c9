#include "platform/InstallerStart.h"

#include <windows.h>
#include <string>

namespace korvane::platform {

bool StartInstaller(const std::filesystem::path& installer) {
    // CreateProcessW may write into its command line, so it gets a copy of its own.
    std::wstring commandLine = L"\"" + installer.native() + L"\"";
    const std::wstring folder = installer.parent_path().native();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(installer.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace korvane::platform
