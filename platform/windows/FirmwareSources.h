#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where Windows keeps a copy of the firmware's SMBIOS table, and its enclosure class. Each source
// initialises COM on the calling thread for the call where it needs it.
namespace korvane::platform::win {

// HKLM "SYSTEM\CurrentControlSet\Services\mssmbios\Data" (64-bit view): the value "Allocation",
// or "SMBiosData" when that is absent or empty. Nothing when the key cannot be opened or neither
// value holds data.
std::optional<std::vector<std::uint8_t>> ReadSmBiosFromRegistryData();

inline constexpr const wchar_t* kRawSmBiosQuery =
    L"SELECT SMBiosData FROM MSSMBIOS_RawSMBiosTables";
inline constexpr const wchar_t* kEnclosureQuery = L"Select * from Win32_SystemEnclosure";

// The first object of the raw-table class in "root\wmi": every element of its array properties,
// one byte each. Empty when WMI gives no object or the object holds no array.
std::vector<std::uint8_t> ReadRawSmBiosWmi();

// True when some enclosure lists chassis type 9, 10, 11 or 14 (Laptop, Notebook, Hand Held,
// Sub Notebook). Each element is masked to its 16 bits first: the class declares them 16-bit and
// some providers leave garbage in the upper half.
bool IsLaptopChassisWmi();

// The chassis rule on one element as WMI gives it.
bool IsLaptopChassisType(std::int64_t chassisType);

} // namespace korvane::platform::win
