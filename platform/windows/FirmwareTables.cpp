#include "platform/FirmwareTables.h"

#include "platform/windows/FirmwareSources.h"

namespace korvane::platform {

namespace {

TFirmwareTables ReadRegistryTables() {
    TFirmwareTables tables;
    if (auto table = win::ReadSmBiosFromRegistryData()) {
        tables.RawTable = std::move(*table);
    }
    return tables;
}

// The enclosure is asked only when there is a table it would complete.
TFirmwareTables ReadWmiTables() {
    TFirmwareTables tables;
    tables.RawTable = win::ReadRawSmBiosWmi();
    if (!tables.RawTable.empty()) {
        tables.PortableChassis = win::IsLaptopChassisWmi();
    }
    return tables;
}

} // namespace

std::vector<TFirmwareSource> FirmwareSources() {
    return {
        {"HKLM\\SYSTEM\\CurrentControlSet\\Services\\mssmbios\\Data", ReadRegistryTables},
        {"WMI MSSMBIOS_RawSMBiosTables", ReadWmiTables},
    };
}

} // namespace korvane::platform
