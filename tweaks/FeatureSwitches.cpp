/*
 * Maps the registry values behind Storage Sense and SuperFetch to the three-way TSwitchChoice the
 * pages show, and maps a page's choice back to writes through IRegistryAccess. Readers and writers
 * share only the header's key and value names, so the text a reader expects ("1", "0", "4") must
 * match the numbers the writers store, which ReadText returns as decimal digits.
 */
#include "tweaks/FeatureSwitches.h"

namespace korvane {

TSwitchChoice ReadStorageSenseForAll(IRegistryAccess& registry) {
    const auto text = registry.ReadText(TRegistryHive::LocalMachine, kStorageSensePolicyKey,
                                        kStorageSensePolicyValue);
    // The match is on exact text, so "01", " 1" and a missing value all fall through to OsDefault.
    if (text == "1") {
        return TSwitchChoice::Enable;
    }
    if (text == "0") {
        return TSwitchChoice::Disable;
    }
    return TSwitchChoice::OsDefault;
}

TSwitchChoice ReadStorageSenseForCurrent(IRegistryAccess& registry) {
    const auto text =
        registry.ReadText(TRegistryHive::CurrentUser, kStorageSenseUserKey, kStorageSenseUserValue);
    if (text == "1") {
        return TSwitchChoice::Enable;
    }
    if (text == "0") {
        return TSwitchChoice::Disable;
    }
    return TSwitchChoice::OsDefault;
}

bool StorageSenseOnByDefault(std::string_view osVersion) {
    // A plain substring test, so "Windows 11 Pro" counts; any other text, an empty one included,
    // gives false.
    return osVersion.find("Windows 11") != std::string_view::npos;
}

void WriteStorageSense(IRegistryAccess& registry, std::optional<TSwitchChoice> forAll,
                       std::optional<TSwitchChoice> forCurrent) {
    // An empty optional compares unequal to every enumerator, so a group with nothing selected
    // skips both branches.
    if (forAll == TSwitchChoice::OsDefault) {
        registry.DeleteValue(TRegistryHive::LocalMachine, kStorageSensePolicyKey,
                             kStorageSensePolicyValue);
    } else if (forAll) {
        registry.WriteDword(TRegistryHive::LocalMachine, kStorageSensePolicyKey,
                            kStorageSensePolicyValue, forAll == TSwitchChoice::Enable ? 1 : 0);
    }
    // The user's OsDefault writes nothing, so the old user value stays; the policy's OsDefault
    // deletes its value instead.
    if (forCurrent == TSwitchChoice::Enable || forCurrent == TSwitchChoice::Disable) {
        registry.WriteDword(TRegistryHive::CurrentUser, kStorageSenseUserKey,
                            kStorageSenseUserValue, forCurrent == TSwitchChoice::Enable ? 1 : 0);
    }
}

TSysMainState ReadSysMain(IRegistryAccess& registry) {
    TSysMainState state;
    if (!registry.KeyExists(TRegistryHive::LocalMachine, kSysMainKey)) {
        return state;
    }
    state.StartText =
        registry.ReadText(TRegistryHive::LocalMachine, kSysMainKey, kSysMainStartValue);
    // When the key exists but the value is missing, StartText and Choice both stay empty.
    if (state.StartText) {
        state.Choice = *state.StartText == "4" ? TSwitchChoice::Disable : TSwitchChoice::Enable;
    }
    return state;
}

void WriteSysMain(IRegistryAccess& registry, TSwitchChoice choice) {
    registry.WriteDword(TRegistryHive::LocalMachine, kSysMainKey, kSysMainStartValue,
                        choice == TSwitchChoice::Disable ? 4 : 2);
}

bool SysMainNeedsRestart(std::string_view firstStartText, bool disableChecked) {
    // Example: first "2" with Disable now checked gives false != true, so true; first "4" with
    // Disable still checked gives false.
    return (firstStartText == "4") != disableChecked;
}

} // namespace korvane
