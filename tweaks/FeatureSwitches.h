#pragma once

#include "tweaks/RegistryAccess.h"

#include <optional>
#include <string>
#include <string_view>

// What the Storage Sense and SuperFetch pages show for the values stored in the registry, and
// what a choice on them writes.
namespace korvane {

inline constexpr std::string_view kStorageSensePolicyKey =
    "SOFTWARE\\Policies\\Microsoft\\Windows\\StorageSense";
inline constexpr std::string_view kStorageSensePolicyValue = "AllowStorageSenseGlobal";
inline constexpr std::string_view kStorageSenseUserKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\StorageSense\\Parameters\\StoragePolicy";
inline constexpr std::string_view kStorageSenseUserValue = "01";
inline constexpr std::string_view kSysMainKey = "SYSTEM\\CurrentControlSet\\Services\\SysMain";
inline constexpr std::string_view kSysMainStartValue = "Start";

enum class TSwitchChoice { Enable, Disable, OsDefault };

// The all-users choice: "1" enable, "0" disable, anything else or nothing the system's default.
TSwitchChoice ReadStorageSenseForAll(IRegistryAccess& registry);
// The current user's choice: "1" enable, "0" disable; anything else OsDefault, where the page
// checks "Enable" exactly on Windows 11 and leaves "Disable" as it was.
TSwitchChoice ReadStorageSenseForCurrent(IRegistryAccess& registry);
// Windows 11 turns Storage Sense on by default, Windows 10 off: the "Enable" button carries the
// "(OS default)" mark on the first, "Disable" on the second.
bool StorageSenseOnByDefault(std::string_view osVersion);

// Both groups are written on each change, each only when one of its buttons is checked (nothing
// for nothing). The policy's OsDefault deletes the value. A refused write is skipped silently.
void WriteStorageSense(IRegistryAccess& registry, std::optional<TSwitchChoice> forAll,
                       std::optional<TSwitchChoice> forCurrent);

struct TSysMainState {
    // Nothing when the key or the value is missing: neither button is checked.
    std::optional<TSwitchChoice> Choice;
    // The value as text, when it exists.
    std::optional<std::string> StartText;
};

// "4" (disabled) is Disable; any other start type, manual and automatic alike, Enable.
TSysMainState ReadSysMain(IRegistryAccess& registry);
// Enable writes 2 (automatic start), Disable 4; nothing else is ever written.
void WriteSysMain(IRegistryAccess& registry, TSwitchChoice choice);
// True when the choice now differs from the start type found first (an empty one counts as not
// disabled), so that the change waits for a restart.
bool SysMainNeedsRestart(std::string_view firstStartText, bool disableChecked);

} // namespace korvane
