#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The rules that turn facts read from the operating system into the program's texts. Pure
// functions over values, tested on every host; the platform backends gather the facts.
namespace korvane::platform::os_rules {

// Windows 10 and 11, both reporting major version 10. The optional values are those found under
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion" (all empty when the key cannot be opened).
struct TWindows10Facts {
    std::uint32_t Build = 0;
    std::optional<std::string> DisplayVersion;
    std::optional<std::string> CurrentBuildNumber;
    std::optional<std::uint32_t> Ubr;
    bool Is64Bit = false;
};

// "Windows 11 (23H2, Build 22631.2861, 64-bit Edition)".
std::string Windows10VersionText(const TWindows10Facts& facts);

// Any Windows, as the system describes itself.
struct TWindowsFacts {
    std::uint32_t Major = 0;
    std::uint32_t Minor = 0;
    std::uint32_t Build = 0;
    std::uint32_t Ubr = 0;
    std::uint32_t ServicePackMajor = 0;
    bool IsWorkstation = true;
    bool Is64Bit = false;
    std::string DisplayVersion;
};

// The product name for a version, for example "Windows 8.1" or "Windows Server 2012 R2".
std::string WindowsProductName(const TWindowsFacts& facts);
// "Windows 8.1 (Version 6.3, Build 9600, 64-bit Edition)", with "Service Pack n" after the name
// when one is installed, or "(Version 22H2, OS Build 19045.3803, ...)" when the system reports a
// display version.
std::string WindowsStandardDescription(const TWindowsFacts& facts);

// The query path of the "FileVersion" string in a version resource for the first entry of its
// translation table: "\StringFileInfo\040904b0\FileVersion" for language 0x0409, code page 1200.
std::wstring FileVersionQueryPath(std::uint16_t language, std::uint16_t codePage);

// POSIX: "PRETTY_NAME (Linux <kernel release>, 64-bit)".
std::string PosixVersionText(std::string_view prettyName, std::string_view kernelRelease,
                             bool is64Bit);
// The system name from the contents of an os-release file: PRETTY_NAME, else NAME and VERSION,
// else "Linux".
std::string OsReleasePrettyName(std::string_view osRelease);
// Whether a machine name as uname reports it ("x86_64", "aarch64", "i686") is a 64-bit one.
bool IsMachine64Bit(std::string_view machine);

} // namespace korvane::platform::os_rules
