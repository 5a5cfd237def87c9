/*
 * Windows-only tests that write the Storage Sense choices and the SysMain start type through the
 * system registry and read them back, and that check Wine offers no movable known folder. SetUp
 * skips each test unless it runs in the Wine sandbox. TearDown deletes both Storage Sense keys, so
 * every test starts with both choices at OsDefault. The SysMain test restores the earlier start
 * value itself, because TearDown leaves that key alone.
 */
#ifdef _WIN32

#include "support/RequireAll.h"
#include "tests/platform/UnderWine.h"
#include "tweaks/FeatureSwitches.h"
#include "tweaks/KnownFoldersManager.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace korvane {
namespace {

constexpr auto HKLM = TRegistryHive::LocalMachine;
constexpr auto HKCU = TRegistryHive::CurrentUser;

// These write the machine's Storage Sense policy and the SysMain start type: only in the Wine
// sandbox, whose registry is thrown away.
class WindowsTweaks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::InWineSandbox()) {
            KORVANE_SKIP_MISSING() << "writes machine-wide settings: runs only in the Wine sandbox";
        }
    }
    void TearDown() override {
        // The whole key tree goes, not just the value, and the result is ignored, so a key that is
        // already absent is fine.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Policies\\Microsoft\\Windows\\StorageSense");
        RegDeleteTreeW(HKEY_CURRENT_USER,
                       L"Software\\Microsoft\\Windows\\CurrentVersion\\StorageSense");
    }
};

TEST_F(WindowsTweaks, StorageSenseChoicesRoundTripThroughTheRegistry) {
    const auto registry = SystemRegistry();
    // This first check relies on TearDown of any earlier test having removed both keys.
    EXPECT_EQ(ReadStorageSenseForAll(*registry), TSwitchChoice::OsDefault);
    EXPECT_EQ(ReadStorageSenseForCurrent(*registry), TSwitchChoice::OsDefault);

    WriteStorageSense(*registry, TSwitchChoice::Disable, TSwitchChoice::Enable);
    EXPECT_EQ(ReadStorageSenseForAll(*registry), TSwitchChoice::Disable);
    EXPECT_EQ(ReadStorageSenseForCurrent(*registry), TSwitchChoice::Enable);
    // Enable for the current user is stored as the text "1" under the user value.
    EXPECT_EQ(registry->ReadText(HKCU, kStorageSenseUserKey, kStorageSenseUserValue), "1");

    WriteStorageSense(*registry, TSwitchChoice::OsDefault, TSwitchChoice::Disable);
    // OsDefault for the machine removes the policy value but keeps its key, so the read comes back
    // empty.
    EXPECT_TRUE(registry->KeyExists(HKLM, kStorageSensePolicyKey));
    EXPECT_FALSE(registry->ReadText(HKLM, kStorageSensePolicyKey, kStorageSensePolicyValue));
    EXPECT_EQ(ReadStorageSenseForCurrent(*registry), TSwitchChoice::Disable);
    // Here std::nullopt gives no choice for the current user; only the machine-wide result is
    // checked afterwards.
    WriteStorageSense(*registry, TSwitchChoice::OsDefault, std::nullopt);
    EXPECT_EQ(ReadStorageSenseForAll(*registry), TSwitchChoice::OsDefault);
}

TEST_F(WindowsTweaks, SysMainStartTypeIsWrittenAndReadBack) {
    const auto registry = SystemRegistry();
    // The start value is captured first so it can be put back at the end; StartText is empty when
    // no value exists.
    const auto before = ReadSysMain(*registry);
    WriteSysMain(*registry, TSwitchChoice::Disable);
    EXPECT_EQ(ReadSysMain(*registry).Choice, TSwitchChoice::Disable);
    // Disable is stored as 4 and Enable as 2, as the two checks show.
    EXPECT_EQ(ReadSysMain(*registry).StartText, "4");
    WriteSysMain(*registry, TSwitchChoice::Enable);
    EXPECT_EQ(ReadSysMain(*registry).StartText, "2");
    // An earlier value is written back as a DWORD parsed from its text; with none, the SysMain
    // service key is deleted instead.
    if (before.StartText) {
        registry->WriteDword(HKLM, kSysMainKey, kSysMainStartValue,
                             static_cast<std::uint32_t>(std::stoul(*before.StartText)));
    } else {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\SysMain");
    }
}

// Wine answers "deny every kind of relocation" for every folder, so nothing is movable there.
TEST_F(WindowsTweaks, WineOffersNoMovableFolder) {
    EXPECT_TRUE(GetKnownFolders().empty());
}

} // namespace
} // namespace korvane

#endif
