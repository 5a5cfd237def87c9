/*
 * Answers platform questions on Windows: the current thread id, the roaming application-data
 * folder (used for both settings and logs), the running program's path and file version, a raw
 * program resource, a description of the Windows version, and whether the caller is an
 * administrator. The version text reads the real version numbers through RtlGetVersion, adds
 * registry values under kCurrentVersionKey, and hands the gathered facts to os_rules for wording.
 * Each query returns an empty or fallback value when its system call fails.
 */
#include "platform/SystemQueries.h"

#include "platform/OSVersionRules.h"
#include "platform/windows/ProgramResources.h"
#include "platform/windows/Registry.h"

#include <windows.h>
#include <shlobj.h>
#include <vector>

namespace korvane::platform {

namespace {

constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOEXW*);

// RtlGetVersion tells the truth whatever the program's manifest says, unlike GetVersionEx.
bool ReadVersion(OSVERSIONINFOEXW& info) {
    info = {};
    // RtlGetVersion reads the structure size from this field, so it must be set before the call; a
    // return of 0 means success.
    info.dwOSVersionInfoSize = sizeof(info);
    // ntdll is loaded in every process, so GetModuleHandleW is enough and there is no library to
    // load or free afterwards.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto get = ntdll != nullptr ? reinterpret_cast<TRtlGetVersion>(reinterpret_cast<void*>(
                                            GetProcAddress(ntdll, "RtlGetVersion")))
                                      : nullptr;
    return get != nullptr && get(&info) == 0;
}

bool IsSystem64Bit() {
    SYSTEM_INFO info{};
    // GetNativeSystemInfo describes the machine rather than the process, so a 32-bit build running
    // under WOW64 still sees a 64-bit system.
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64;
}

std::filesystem::path RoamingAppDataFolder() {
    wchar_t folder[MAX_PATH] = {};
    // On failure the path is empty, and both the settings and the logs folder inherit that empty
    // path.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        return {};
    }
    return std::filesystem::path(folder);
}

} // namespace

std::uint64_t CurrentThreadOsId() {
    return GetCurrentThreadId();
}

std::filesystem::path UserSettingsBaseFolder() {
    return RoamingAppDataFolder();
}

std::filesystem::path UserLogsBaseFolder() {
    return RoamingAppDataFolder();
}

std::filesystem::path ProgramFilePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    // A return equal to the buffer size means the path was cut short. The buffer then doubles
    // through 260, 520, … 16640, 33280, and a path still cut short at 33280 gives up with an empty
    // path.
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length));
        }
        if (buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramFileVersion() {
    const auto program = ProgramFilePath();
    return program.empty() ? std::string() : win::FileVersionOf(program);
}

std::optional<std::string> ReleaseDayText() {
    return win::ProgramRawData(L"RTS");
}

std::string OSVersionText() {
    OSVERSIONINFOEXW version{};
    if (!ReadVersion(version)) {
        return "Windows";
    }
    const auto root = TRegistryRoot::LocalMachine;
    const bool is64Bit = IsSystem64Bit();
    // Windows 10 and 11 both report major version 10. The registry values stay optional here so
    // the rules can judge which of them were present.
    if (version.dwMajorVersion == 10) {
        os_rules::TWindows10Facts facts;
        facts.Build = version.dwBuildNumber;
        facts.DisplayVersion = ReadRegistryString(root, kCurrentVersionKey, "DisplayVersion");
        facts.CurrentBuildNumber =
            ReadRegistryString(root, kCurrentVersionKey, "CurrentBuildNumber");
        facts.Ubr = ReadRegistryDword(root, kCurrentVersionKey, "UBR");
        facts.Is64Bit = is64Bit;
        return os_rules::Windows10VersionText(facts);
    }
    os_rules::TWindowsFacts facts;
    facts.Major = version.dwMajorVersion;
    facts.Minor = version.dwMinorVersion;
    facts.Build = version.dwBuildNumber;
    // Older systems may lack UBR or DisplayVersion, so these default to 0 and empty text.
    facts.Ubr = ReadRegistryDword(root, kCurrentVersionKey, "UBR").value_or(0);
    facts.ServicePackMajor = version.wServicePackMajor;
    facts.IsWorkstation = version.wProductType == VER_NT_WORKSTATION;
    facts.Is64Bit = is64Bit;
    facts.DisplayVersion =
        ReadRegistryString(root, kCurrentVersionKey, "DisplayVersion").value_or("");
    return os_rules::WindowsStandardDescription(facts);
}

bool IsUserAdmin() {
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators)) {
        return false;
    }
    BOOL member = FALSE;
    // A null token means the calling thread's effective token. Under UAC, a non-elevated process
    // gets false even for an administrator account, and any API failure also gives false.
    const bool asked = CheckTokenMembership(nullptr, administrators, &member) != FALSE;
    FreeSid(administrators);
    return asked && member != FALSE;
}

} // namespace korvane::platform
