/*
 * Tests the Windows registry read, write and delete helpers, running each test once for the
 * current-user root and once for the local-machine root. Writes under the local-machine root run
 * only inside the Wine sandbox and are skipped elsewhere. Each run works below one base key, which
 * TearDown removes along with everything under it.
 */
#ifdef _WIN32

#include "platform/windows/Registry.h"

#include "support/RequireAll.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace korvane::platform {
namespace {

// A key of its own per run, removed with everything below it at the end.
// The machine's keys only inside the Wine sandbox, whose registry is thrown away.
class RegistryTest : public ::testing::TestWithParam<TRegistryRoot> {
protected:
    void SetUp() override {
        // The current-user root is always allowed; the machine root is allowed only when
        // InWineSandbox reports true.
        FAllowed = GetParam() == TRegistryRoot::CurrentUser || testing::InWineSandbox();
        if (!FAllowed) {
            KORVANE_SKIP_MISSING() << "writes machine-wide keys: runs only in the Wine sandbox";
        }
    }
    void TearDown() override {
        // A skipped run wrote nothing, so there is nothing to remove.
        if (!FAllowed) {
            return;
        }
        const HKEY root =
            GetParam() == TRegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        // Both calls ignore their results, so cleanup also passes when the key was never created.
        RegDeleteTreeW(root, kBaseW);
        RegDeleteKeyW(root, kBaseW);
    }

    // The helpers take narrow strings while the raw Win32 calls take wide ones, so the same key is
    // kept in both forms.
    static constexpr const char* kBase = "Software\\KorvaneRegistryTest";
    static constexpr const wchar_t* kBaseW = L"Software\\KorvaneRegistryTest";
    bool FAllowed = false;
};

TEST_P(RegistryTest, DwordWrittenIntoMissingKeysReadsBackAndDeletes) {
    const std::string key = std::string(kBase) + "\\Missing\\Parents";
    EXPECT_FALSE(ReadRegistryDword(GetParam(), key, "StartType").has_value());
    // Writing creates the missing parent keys. The binary read shows the DWORD stored
    // little-endian, so 0x80000003 becomes 3, 0, 0, 0x80.
    ASSERT_TRUE(WriteRegistryDword(GetParam(), key, "StartType", 0x80000003u));
    EXPECT_EQ(ReadRegistryDword(GetParam(), key, "StartType"), 0x80000003u);
    EXPECT_EQ(ReadRegistryBinary(GetParam(), key, "StartType"),
              (std::vector<std::uint8_t>{3, 0, 0, 0x80}));
    EXPECT_FALSE(ReadRegistryString(GetParam(), key, "StartType").has_value());

    EXPECT_TRUE(DeleteRegistryValue(GetParam(), key, "StartType"));
    EXPECT_FALSE(ReadRegistryDword(GetParam(), key, "StartType").has_value());
    // Deleting a value that is already gone, or one under a key that does not exist, still reports
    // success.
    EXPECT_TRUE(DeleteRegistryValue(GetParam(), key, "StartType"));
    EXPECT_TRUE(DeleteRegistryValue(GetParam(), key + "\\Absent", "StartType"));
}

TEST_P(RegistryTest, StringsComeBackAsUtf8WithoutTerminators) {
    const HKEY root =
        GetParam() == TRegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, kBaseW, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The array holds an explicit terminator plus the implicit one, and sizeof counts both. The
    // read must return the text without them.
    const wchar_t text[] = L"22H2 \u00e9\u00e8\0";
    RegSetValueExW(key, L"DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   sizeof(text));
    // Six characters with no terminator at all, stored as REG_EXPAND_SZ; the string read returns
    // "%Path%" unexpanded.
    RegSetValueExW(key, L"Bare", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(L"%Path%"),
                   6 * sizeof(wchar_t));
    RegCloseKey(key);

    EXPECT_EQ(ReadRegistryString(GetParam(), kBase, "DisplayVersion"), "22H2 \xc3\xa9\xc3\xa8");
    EXPECT_EQ(ReadRegistryString(GetParam(), kBase, "Bare"), "%Path%");
    EXPECT_FALSE(ReadRegistryDword(GetParam(), kBase, "DisplayVersion").has_value());
    EXPECT_FALSE(ReadRegistryString(GetParam(), kBase, "Absent").has_value());
}

// Gives each instantiated test a readable suffix per root.
std::string RootName(const ::testing::TestParamInfo<TRegistryRoot>& root) {
    return root.param == TRegistryRoot::CurrentUser ? "HKCU" : "HKLM";
}

INSTANTIATE_TEST_SUITE_P(BothRoots, RegistryTest,
                         ::testing::Values(TRegistryRoot::CurrentUser, TRegistryRoot::LocalMachine),
                         RootName);

} // namespace
} // namespace korvane::platform

#endif
