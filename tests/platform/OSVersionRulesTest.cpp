/*
 * Tests pure text-building rules that turn version facts into display strings, so they run on any
 * platform without reading a registry or the system. They cover Windows 10 and 11 text, the
 * standard description of other Windows versions, the path used to query a file's version,
 * os-release parsing, and the POSIX version line.
 */
#include "platform/OSVersionRules.h"

#include <gtest/gtest.h>

namespace korvane::platform::os_rules {
namespace {

struct TWindows10Case {
    TWindows10Facts Facts;
    std::string_view Text;
};

TEST(OSVersionRulesTest, Windows10And11TextFromTheRegistryValues) {
    // Build 22000 and above reads as Windows 11, while 21990 still reads as Windows 10. A missing
    // part drops its text: with no display version "22H2, " goes, with no revision "Build 21990"
    // stands alone, and with no build string the build part goes even if a revision is given. A
    // display version of only whitespace counts as missing.
    const TWindows10Case cases[] = {
        {{19045, "22H2", "19045", 3803, true},
         "Windows 10 (22H2, Build 19045.3803, 64-bit Edition)"},
        {{19045, "22H2", "19045", 3803, false},
         "Windows 10 (22H2, Build 19045.3803, 32-bit Edition)"},
        {{22631, "23H2", "22631", 2861, true},
         "Windows 11 (23H2, Build 22631.2861, 64-bit Edition)"},
        {{22000, "21H2", "22000", 194, true}, "Windows 11 (21H2, Build 22000.194, 64-bit Edition)"},
        {{21990, {}, "21990", {}, true}, "Windows 10 (Build 21990, 64-bit Edition)"},
        {{19041, {}, "19041", 1, true}, "Windows 10 (Build 19041.1, 64-bit Edition)"},
        {{19041, "20H2", {}, 1, true}, "Windows 10 (20H2, 64-bit Edition)"},
        {{19041, " \t", {}, {}, false}, "Windows 10 (32-bit Edition)"},
        {{18362, {}, {}, {}, true}, "Windows 10 (64-bit Edition)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Windows10VersionText(c.Facts), c.Text);
    }
}

struct TStandardCase {
    TWindowsFacts Facts;
    std::string_view Text;
};

TEST(OSVersionRulesTest, StandardDescriptionOfOtherWindowsVersions) {
    // The second-to-last flag false gives the server name, as in 6.0 reading as Server 2008. A
    // nonzero service pack adds "Service Pack N". A display version replaces major.minor and
    // switches to "OS Build" with the revision appended, so 20348 with 2227 gives "OS Build
    // 20348.2227".
    const TStandardCase cases[] = {
        {{6, 3, 9600, 0, 0, true, true, ""},
         "Windows 8.1 (Version 6.3, Build 9600, 64-bit Edition)"},
        {{6, 1, 7601, 0, 1, true, false, ""},
         "Windows 7 Service Pack 1 (Version 6.1, Build 7601, 32-bit Edition)"},
        {{6, 0, 6002, 0, 2, false, true, ""},
         "Windows Server 2008 Service Pack 2 (Version 6.0, Build 6002, 64-bit Edition)"},
        {{10, 0, 20348, 2227, 0, false, true, "21H2"},
         "Windows Server 2022 (Version 21H2, OS Build 20348.2227, 64-bit Edition)"},
        {{10, 0, 19045, 3803, 0, true, true, "22H2"},
         "Windows 10 (Version 22H2, OS Build 19045.3803, 64-bit Edition)"},
        {{5, 1, 2600, 0, 3, true, false, ""},
         "Windows XP Service Pack 3 (Version 5.1, Build 2600, 32-bit Edition)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsStandardDescription(c.Facts), c.Text);
    }
}

TEST(OSVersionRulesTest, FileVersionPathPutsTheLanguageBeforeTheCodePage) {
    // Language and code page each become four lowercase hex digits, language first, so 0x0409 with
    // 0x04B0 gives 040904b0.
    EXPECT_EQ(FileVersionQueryPath(0x0409, 0x04B0), L"\\StringFileInfo\\040904b0\\FileVersion");
    EXPECT_EQ(FileVersionQueryPath(0x0407, 0x04E4), L"\\StringFileInfo\\040704e4\\FileVersion");
    EXPECT_EQ(FileVersionQueryPath(0x0000, 0x0000), L"\\StringFileInfo\\00000000\\FileVersion");
    EXPECT_EQ(FileVersionQueryPath(0xFFFF, 0x0001), L"\\StringFileInfo\\ffff0001\\FileVersion");
}

struct TOsReleaseCase {
    std::string_view Contents;
    std::string_view Name;
};

TEST(OSVersionRulesTest, PosixTextFromOsReleaseAndKernel) {
    // PRETTY_NAME wins when it is non-empty; otherwise NAME and VERSION are joined with a space.
    // Comment lines are skipped, single or double quotes are stripped, and \" unescapes. Empty
    // text or text with no key=value pairs falls back to "Linux".
    const TOsReleaseCase cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"# comment\nNAME=Fedora\nVERSION='39 (Workstation)'\n", "Fedora 39 (Workstation)"},
        {"NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
        {"PRETTY_NAME=\"\"\nNAME=Alpine\n", "Alpine"},
        {"", "Linux"},
        {"garbage without equals\n\n", "Linux"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OsReleasePrettyName(c.Contents), c.Name);
    }
    EXPECT_EQ(PosixVersionText("Debian GNU/Linux 12 (bookworm)", "6.1.0", true),
              "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0, 64-bit)");
    // An empty kernel version leaves just "Linux" inside the brackets.
    EXPECT_EQ(PosixVersionText("Linux", "", false), "Linux (Linux, 32-bit)");
    for (const auto machine : {"x86_64", "aarch64", "ppc64le", "s390x", "riscv64"}) {
        EXPECT_TRUE(IsMachine64Bit(machine)) << machine;
    }
    // s390 is 32-bit while s390x is 64-bit, and an empty machine string counts as not 64-bit.
    for (const auto machine : {"i686", "armv7l", "s390", ""}) {
        EXPECT_FALSE(IsMachine64Bit(machine)) << machine;
    }
}

} // namespace
} // namespace korvane::platform::os_rules
