/*
 * Pure text rules that turn facts gathered by the platform backends into version strings. They
 * choose Windows names and descriptions by version and build numbers, build the version-resource
 * query path, and read the Linux name from os-release contents. Shared helpers trim surrounding
 * spaces and control bytes and unquote os-release values.
 */
#include "platform/OSVersionRules.h"

#include "base/TextFormat.h"

#include <cstdio>

namespace korvane::platform::os_rules {

namespace {

// Windows 11 still reports itself as major version 10; its builds start above this number.
constexpr std::uint32_t kLastWindows10Build = 21990;

std::string Edition(bool is64Bit) {
    return is64Bit ? "64-bit Edition" : "32-bit Edition";
}

// Drops bytes up to and including the space from both ends; the unsigned cast keeps UTF-8 bytes,
// which lie above 0x7f, from counting as controls.
std::string_view TrimControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The value of one os-release assignment: quotes removed, backslash escapes resolved in double
// quotes.
std::string UnquoteValue(std::string_view value) {
    value = TrimControls(value);
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
        std::string out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash keeps the character after it, so "a\"b" unquotes to a"b; a backslash at
            // the very end stays as it is.
            if (value[i] == '\\' && i + 1 < value.size()) {
                ++i;
            }
            out += value[i];
        }
        return out;
    }
    return std::string(value);
}

} // namespace

std::string Windows10VersionText(const TWindows10Facts& facts) {
    // Example: build 22631 is above 21990, so the name is "11"; build 19045 gives "10".
    const std::string name = facts.Build > kLastWindows10Build ? "11" : "10";
    std::string details;
    if (facts.DisplayVersion) {
        details = *facts.DisplayVersion;
    }
    if (facts.CurrentBuildNumber) {
        if (!details.empty()) {
            details += ", ";
        }
        details += "Build " + *facts.CurrentBuildNumber;
        // The update revision is added only after a build number: 22631 and 2861 give "Build
        // 22631.2861".
        if (facts.Ubr) {
            details += "." + std::to_string(*facts.Ubr);
        }
    }
    details = std::string(TrimControls(details));
    // With no registry values at all, the text is just "Windows 10 (64-bit Edition)".
    details = details.empty() ? Edition(facts.Is64Bit) : details + ", " + Edition(facts.Is64Bit);
    return "Windows " + name + " (" + details + ")";
}

std::string WindowsProductName(const TWindowsFacts& facts) {
    // Major 6 and minor 3 give 603, which is matched against the cases below.
    const auto version = facts.Major * 100 + facts.Minor;
    if (facts.IsWorkstation) {
        switch (version) {
        case 500:
            return "Windows 2000";
        case 501:
        // Version 5.2 on a workstation also reads as Windows XP.
        case 502:
            return "Windows XP";
        case 600:
            return "Windows Vista";
        case 601:
            return "Windows 7";
        case 602:
            return "Windows 8";
        case 603:
            return "Windows 8.1";
        case 1000:
            return facts.Build > kLastWindows10Build ? "Windows 11" : "Windows 10";
        default:
            return "Windows";
        }
    }
    switch (version) {
    case 500:
        return "Windows 2000 Server";
    case 502:
        return "Windows Server 2003";
    case 600:
        return "Windows Server 2008";
    case 601:
        return "Windows Server 2008 R2";
    case 602:
        return "Windows Server 2012";
    case 603:
        return "Windows Server 2012 R2";
    case 1000:
        // Server releases all report 10.0, so only the build tells them apart; anything below
        // 17763 is 2016.
        if (facts.Build >= 26100) {
            return "Windows Server 2025";
        }
        if (facts.Build >= 20348) {
            return "Windows Server 2022";
        }
        if (facts.Build >= 17763) {
            return "Windows Server 2019";
        }
        return "Windows Server 2016";
    default:
        return "Windows Server";
    }
}

std::string WindowsStandardDescription(const TWindowsFacts& facts) {
    const auto name = WindowsProductName(facts);
    const auto edition = Edition(facts.Is64Bit);
    // A display version switches to the build-with-revision form: 22H2 with build 19045 and
    // revision 3803 gives "OS Build 19045.3803".
    if (!facts.DisplayVersion.empty()) {
        return FormatText("%s (Version %s, OS Build %d.%d, %s)",
                          {name, facts.DisplayVersion, facts.Build, facts.Ubr, edition});
    }
    if (facts.ServicePackMajor > 0) {
        // The explicit indexes put ServicePackMajor (4) after the name, then go back to Major,
        // Minor and Build (1 to 3) and finally the edition (5).
        return FormatText(
            "%s Service Pack %4:d (Version %1:d.%2:d, Build %3:d, %5:s)",
            {name, facts.Major, facts.Minor, facts.Build, facts.ServicePackMajor, edition});
    }
    // The same argument list is passed here, and %5:s jumps over ServicePackMajor to the edition.
    return FormatText(
        "%s (Version %d.%d, Build %d, %5:s)",
        {name, facts.Major, facts.Minor, facts.Build, facts.ServicePackMajor, edition});
}

std::wstring FileVersionQueryPath(std::uint16_t language, std::uint16_t codePage) {
    // Language 0x0409 with code page 1200 (0x04b0) makes 0x04b00409, printed as the eight digits
    // "04b00409"; swapping its halves gives the key "040904b0".
    const std::uint32_t pair = (static_cast<std::uint32_t>(codePage) << 16) | language;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%.8x", pair);
    const std::string digits(hex);
    const std::string key = digits.substr(4, 4) + digits.substr(0, 4);
    // The key holds only hex digits, so widening each char on its own is exact.
    return L"\\StringFileInfo\\" + std::wstring(key.begin(), key.end()) + L"\\FileVersion";
}

std::string PosixVersionText(std::string_view prettyName, std::string_view kernelRelease,
                             bool is64Bit) {
    std::string text(prettyName);
    text += " (Linux";
    // An empty kernel release gives "(Linux, 64-bit)" with no stray space.
    if (!kernelRelease.empty()) {
        text += ' ';
        text += kernelRelease;
    }
    text += is64Bit ? ", 64-bit)" : ", 32-bit)";
    return text;
}

std::string OsReleasePrettyName(std::string_view osRelease) {
    std::string prettyName;
    std::string name;
    std::string version;
    while (!osRelease.empty()) {
        const auto end = osRelease.find('\n');
        const auto line = TrimControls(osRelease.substr(0, end));
        // The last line need not end in a newline.
        osRelease = end == std::string_view::npos ? std::string_view{} : osRelease.substr(end + 1);
        const auto equals = line.find('=');
        // Blank lines, comments and lines without "=" are skipped; a key given twice keeps its
        // last value.
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        const auto key = line.substr(0, equals);
        const auto value = UnquoteValue(line.substr(equals + 1));
        if (key == "PRETTY_NAME") {
            prettyName = value;
        } else if (key == "NAME") {
            name = value;
        } else if (key == "VERSION") {
            version = value;
        }
    }
    if (!prettyName.empty()) {
        return prettyName;
    }
    if (!name.empty()) {
        return version.empty() ? name : name + " " + version;
    }
    return "Linux";
}

bool IsMachine64Bit(std::string_view machine) {
    // "s390x" is 64-bit without "64" in its name; "i686" holds neither and counts as 32-bit.
    return machine.find("64") != std::string_view::npos || machine == "s390x";
}

} // namespace korvane::platform::os_rules
