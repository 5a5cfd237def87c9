/*
 * Checks the storage sense and SysMain switches against TRegistryStandIn, whose hives can be made
 * read-only and whose Changes count shows whether anything was written. Storage sense maps a
 * machine policy value and a per-user value onto TSwitchChoice, one for each group. SysMain maps
 * the service start value onto a choice, keeping the raw start text beside it.
 */
#include "tweaks/FeatureSwitches.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

constexpr auto HKLM = TRegistryHive::LocalMachine;
constexpr auto HKCU = TRegistryHive::CurrentUser;

// Only "1" and "0" choose a button. "5", "on", "" and no value at all give OsDefault, and the same
// rule holds for both hives.
TEST(StorageSenseRules, StoredValuesChooseTheButtons) {
    struct Case {
        std::optional<std::string> Stored;
        TSwitchChoice Choice;
    };
    const Case cases[] = {
        {std::nullopt, TSwitchChoice::OsDefault},
        {"1", TSwitchChoice::Enable},
        {"0", TSwitchChoice::Disable},
        {"5", TSwitchChoice::OsDefault},
        {"on", TSwitchChoice::OsDefault},
        {"", TSwitchChoice::OsDefault},
    };
    for (const auto& c : cases) {
        TRegistryStandIn registry;
        if (c.Stored) {
            registry.SetText(HKLM, kStorageSensePolicyKey, kStorageSensePolicyValue, *c.Stored);
            registry.SetText(HKCU, kStorageSenseUserKey, kStorageSenseUserValue, *c.Stored);
        }
        EXPECT_EQ(ReadStorageSenseForAll(registry), c.Choice) << c.Stored.value_or("(none)");
        EXPECT_EQ(ReadStorageSenseForCurrent(registry), c.Choice) << c.Stored.value_or("(none)");
    }
    // The answer comes from the OS description text: the Windows 11 string gives true and the
    // Windows 10 string gives false.
    EXPECT_TRUE(StorageSenseOnByDefault("Windows 11 (23H2, Build 22631.2861, 64-bit Edition)"));
    EXPECT_FALSE(StorageSenseOnByDefault("Windows 10 (22H2, Build 19045.3803, 64-bit Edition)"));
}

TEST(StorageSenseRules, ChoicesWriteBothGroupsAndOsDefaultDeletesThePolicy) {
    TRegistryStandIn registry;
    // The first choice is for everyone (the HKLM policy) and the second for the current user
    // (HKCU). Enable stores "1" and Disable stores "0".
    WriteStorageSense(registry, TSwitchChoice::Enable, TSwitchChoice::Disable);
    EXPECT_EQ(registry.ReadText(HKLM, kStorageSensePolicyKey, kStorageSensePolicyValue), "1");
    EXPECT_EQ(registry.ReadText(HKCU, kStorageSenseUserKey, kStorageSenseUserValue), "0");

    // OsDefault for everyone deletes the policy value, while nullopt for the user leaves the
    // stored "0" alone. Deleting a value that is already gone still reads as OsDefault.
    WriteStorageSense(registry, TSwitchChoice::OsDefault, std::nullopt);
    EXPECT_FALSE(registry.ReadText(HKLM, kStorageSensePolicyKey, kStorageSensePolicyValue));
    EXPECT_EQ(registry.ReadText(HKCU, kStorageSenseUserKey, kStorageSenseUserValue), "0");
    WriteStorageSense(registry, TSwitchChoice::OsDefault, std::nullopt);
    EXPECT_EQ(ReadStorageSenseForAll(registry), TSwitchChoice::OsDefault);

    // Nullopt for everyone and OsDefault for the user change nothing at all, so the user's "0"
    // stays.
    const int before = registry.Changes();
    WriteStorageSense(registry, std::nullopt, TSwitchChoice::OsDefault);
    EXPECT_EQ(registry.Changes(), before);
}

TEST(StorageSenseRules, ARefusedPolicyWriteStillWritesTheUsersValue) {
    TRegistryStandIn registry;
    // With HKLM refused, the policy stays unset, yet the user value is still written.
    registry.MakeReadOnly(HKLM);
    WriteStorageSense(registry, TSwitchChoice::Disable, TSwitchChoice::Enable);
    EXPECT_EQ(ReadStorageSenseForAll(registry), TSwitchChoice::OsDefault);
    EXPECT_EQ(ReadStorageSenseForCurrent(registry), TSwitchChoice::Enable);
}

TEST(SysMainRules, StartTypesChooseTheButtons) {
    struct Case {
        bool Key;
        std::optional<std::string> Start;
        std::optional<TSwitchChoice> Choice;
    };
    // Without the key there is no choice. With the key but no Start value there is none either.
    // "4" is Disable, and any other start text, even "text", is Enable. StartText echoes the raw
    // value.
    const Case cases[] = {
        {false, std::nullopt, std::nullopt}, {true, std::nullopt, std::nullopt},
        {true, "4", TSwitchChoice::Disable}, {true, "2", TSwitchChoice::Enable},
        {true, "3", TSwitchChoice::Enable},  {true, "text", TSwitchChoice::Enable},
    };
    for (const auto& c : cases) {
        TRegistryStandIn registry;
        if (c.Key) {
            // A Type value only makes the key exist, so the Start value can be absent on its own.
            registry.SetText(HKLM, kSysMainKey, "Type", "32");
        }
        if (c.Start) {
            registry.SetText(HKLM, kSysMainKey, kSysMainStartValue, *c.Start);
        }
        const auto state = ReadSysMain(registry);
        EXPECT_EQ(state.Choice, c.Choice) << c.Start.value_or("(none)");
        EXPECT_EQ(state.StartText, c.Start);
    }
}

TEST(SysMainRules, EnableWritesAutomaticDisableWritesDisabled) {
    TRegistryStandIn registry;
    registry.SetText(HKLM, kSysMainKey, kSysMainStartValue, "3");
    // Enable stores "2" and Disable stores "4", whatever the value was before.
    WriteSysMain(registry, TSwitchChoice::Enable);
    EXPECT_EQ(registry.ReadText(HKLM, kSysMainKey, kSysMainStartValue), "2");
    WriteSysMain(registry, TSwitchChoice::Disable);
    EXPECT_EQ(registry.ReadText(HKLM, kSysMainKey, kSysMainStartValue), "4");

    TRegistryStandIn refused;
    refused.MakeReadOnly(HKLM);
    WriteSysMain(refused, TSwitchChoice::Disable);
    // The refused write leaves no Start value, so the read gives no choice.
    EXPECT_FALSE(ReadSysMain(refused).Choice);
}

TEST(SysMainRules, RestartNoteWhenTheChoiceLeavesTheFirstState) {
    struct Case {
        std::string_view First;
        bool DisableChecked;
        bool Note;
    };
    // A note is due when the checkbox differs from "the first state was 4". For example, "2" with
    // the box checked needs a restart, and "3" unchecked does not. An empty first state counts as
    // not "4".
    const Case cases[] = {
        {"4", true, false},  {"4", false, true}, {"2", true, true},  {"2", false, false},
        {"3", false, false}, {"", true, true},   {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SysMainNeedsRestart(c.First, c.DisableChecked), c.Note)
            << c.First << " " << c.DisableChecked;
    }
}

} // namespace
} // namespace korvane
