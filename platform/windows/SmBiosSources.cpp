#include "platform/SmBiosSources.h"

#include "platform/windows/FirmwareSources.h"
#include "system/SmBios.h"

#include <exception>

namespace korvane {

namespace {

// A table that makes the parser fail leaves the record invalid rather than ending the thread.
bool ParseInto(const std::vector<std::uint8_t>& table, TSmBiosInfo& info) {
    try {
        ParseSmBiosTable(table, info);
        return true;
    } catch (const std::exception&) {
        ClearSmBiosInfo(info);
        return false;
    }
}

TSmBiosInfo ReadSmBiosFromRegistry() {
    TSmBiosInfo info;
    ClearSmBiosInfo(info);
    const auto table = win::ReadSmBiosFromRegistryData();
    if (!table || !ParseInto(*table, info)) {
        return info;
    }
    // The enclosure's own type byte, lock flag included: 0x89 is not a laptop here.
    for (const auto& chassis : info.Chassis) {
        info.IsLaptop = info.IsLaptop || IsLaptopChassisType(chassis.ChassisType);
    }
    info.Valid = true;
    return info;
}

TSmBiosInfo ReadSmBiosFromWmi() {
    TSmBiosInfo info;
    ClearSmBiosInfo(info);
    const auto table = win::ReadRawSmBiosWmi();
    if (table.empty() || !ParseInto(table, info)) {
        return info;
    }
    info.IsLaptop = win::IsLaptopChassisWmi();
    info.Valid = true;
    return info;
}

} // namespace

std::vector<TSmBiosSource> SmBiosSources() {
    return {
        {"HKLM\\SYSTEM\\CurrentControlSet\\Services\\mssmbios\\Data", ReadSmBiosFromRegistry},
        {"WMI MSSMBIOS_RawSMBiosTables", ReadSmBiosFromWmi},
    };
}

} // namespace korvane
