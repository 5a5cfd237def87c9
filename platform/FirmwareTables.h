#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the system hands over about the firmware's identification tables, unparsed.
namespace korvane::platform {

struct TFirmwareTables {
    // The SMBIOS structure table as the firmware wrote it; empty when the source has none.
    std::vector<std::uint8_t> RawTable;
    // Identification fields the system keeps as texts of their own, by name ("sys_vendor",
    // "chassis_type", ... of /sys/class/dmi/id on Linux), each as read, line end included.
    std::map<std::string, std::string> IdFields;
    // The processor model the system names apart from the table (the first "model name" of
    // /proc/cpuinfo on Linux), as read.
    std::string ProcessorModel;
    // Whether the system's own enclosure query names a portable chassis, for a source whose
    // system has one (WMI on Windows); the table's chassis types tell otherwise.
    std::optional<bool> PortableChassis;
};

// A place the firmware tables can be read from. Windows: the registry copy of the table, then
// WMI; Linux: the kernel's raw table, then its identification fields.
struct TFirmwareSource {
    std::string_view Name;
    TFirmwareTables (*Read)();
};

// The sources in the order they are tried.
std::vector<TFirmwareSource> FirmwareSources();

} // namespace korvane::platform
