/*
 * Gathers the firmware's SMBIOS table from the registry or from WMI, and uses WMI to tell whether
 * the machine's enclosure is a portable one. Each WMI source opens COM for the call. It gives an
 * empty or false result when COM or the connection is unusable.
 */
#include "platform/windows/FirmwareSources.h"

#include "platform/windows/Registry.h"
#include "platform/windows/Wmi.h"

namespace korvane::platform::win {

namespace {

constexpr const char* kSmBiosKey = "SYSTEM\\CurrentControlSet\\Services\\mssmbios\\Data";

} // namespace

std::optional<std::vector<std::uint8_t>> ReadSmBiosFromRegistryData() {
    using platform::TRegistryRoot;
    auto data = platform::ReadRegistryBinary(TRegistryRoot::LocalMachine, kSmBiosKey, "Allocation");
    // An absent or empty first value falls back to the second; if both are empty, nothing is
    // returned.
    if (!data || data->empty()) {
        data = platform::ReadRegistryBinary(TRegistryRoot::LocalMachine, kSmBiosKey, "SMBiosData");
    }
    if (!data || data->empty()) {
        return std::nullopt;
    }
    return data;
}

std::vector<std::uint8_t> ReadRawSmBiosWmi() {
    const TComScope com;
    if (!com.Usable()) {
        return {};
    }
    const auto wmi = TWmiConnection::Connect(L"root\\wmi");
    std::vector<std::uint8_t> table;
    if (wmi) {
        wmi->Query(kRawSmBiosQuery, true, [&](IWbemClassObject& row) {
            table = WmiArrayPropertiesAsBytes(row);
            // The callback takes the first row's bytes and answers false, unlike the enclosure
            // callback, which answers true for each row.
            return false;
        });
    }
    return table;
}

bool IsLaptopChassisType(std::int64_t chassisType) {
    // Only the low 16 bits count: 0x1000A gives 10, and so true.
    switch (chassisType & 0xFFFF) {
    case 9:
    case 10:
    case 11:
    case 14:
        return true;
    default:
        return false;
    }
}

bool IsLaptopChassisWmi() {
    const TComScope com;
    if (!com.Usable()) {
        return false;
    }
    const auto wmi = TWmiConnection::Connect(L"root\\CIMV2");
    bool laptop = false;
    if (wmi) {
        wmi->Query(kEnclosureQuery, false, [&](IWbemClassObject& enclosure) {
            if (const auto types = WmiIntegerArrayProperty(enclosure, L"ChassisTypes")) {
                for (const auto type : *types) {
                    laptop = laptop || IsLaptopChassisType(type);
                }
            }
            return true;
        });
    }
    return laptop;
}

} // namespace korvane::platform::win
