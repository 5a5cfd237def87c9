/*
 * Builds the system summary's record from what one firmware source returned. A raw table goes to
 * the SMBIOS parser, and the record is valid only when parsing ends without an exception. Without
 * a table, the kernel's identification fields fill the same record's key pairs, chassis, BIOS and
 * processor lists. Each field text is trimmed and passed through GetSmBiosString, and a few
 * placeholder values are left out.
 */
#include "system/SmBiosTables.h"

#include "system/DriveModel.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace korvane {

namespace {

// One field, with the same text rules as a table string; empty when absent or unreadable.
std::string IdField(const platform::TFirmwareTables& tables, const char* name) {
    const auto it = tables.IdFields.find(name);
    if (it == tables.IdFields.end()) {
        return {};
    }
    const std::string raw(TrimControlAndBlanks(it->second));
    // Wrapping the trimmed text as a one-string set and asking for string 1 gives it the same
    // filtering a table string gets.
    return raw.empty() ? std::string() : GetSmBiosString({raw}, 1);
}

// The kernel prints the UUID with its first three fields swapped to big-endian; the record keeps
// the table's stored order.
std::string StoredOrderUuid(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    // Anything but 32 hex digits, once the dashes are removed, yields an empty text, which the
    // caller then does not add.
    if (text.size() != 32 || !std::all_of(text.begin(), text.end(), ::isxdigit)) {
        return {};
    }
    std::transform(text.begin(), text.end(), text.begin(), ::toupper);
    // Reverses the byte order of `bytes` bytes (two hex digits each), starting at hex offset
    // `start`.
    const auto swap = [&](std::size_t start, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes / 2; ++i) {
            std::swap_ranges(text.begin() + static_cast<std::ptrdiff_t>(start + 2 * i),
                             text.begin() + static_cast<std::ptrdiff_t>(start + 2 * i + 2),
                             text.begin() +
                                 static_cast<std::ptrdiff_t>(start + 2 * (bytes - 1 - i)));
        }
    };
    // Example: 00112233-4455-6677-8899-AABBCCDDEEFF becomes 3322110055447766 followed by
    // 8899AABBCCDDEEFF unchanged.
    swap(0, 4);
    swap(8, 2);
    swap(12, 2);
    return text;
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// A table that makes the parser fail leaves the record invalid rather than ending the thread.
TSmBiosInfo InfoFromTable(const platform::TFirmwareTables& tables) {
    // On success, IsLaptop comes from the source's PortableChassis flag when it has one. Otherwise
    // it is true when any parsed chassis has a laptop type.
    TSmBiosInfo info;
    try {
        ParseSmBiosTable(tables.RawTable, info);
    } catch (const std::exception&) {
        ClearSmBiosInfo(info);
        return info;
    }
    // The enclosure's own type byte, lock flag included: 0x89 is not a laptop here.
    info.IsLaptop = tables.PortableChassis.value_or(
        std::any_of(info.Chassis.begin(), info.Chassis.end(),
                    [](const auto& chassis) { return IsLaptopChassisType(chassis.ChassisType); }));
    info.Valid = true;
    return info;
}

TSmBiosInfo InfoFromIdFields(const platform::TFirmwareTables& tables) {
    TSmBiosInfo info;
    bool anyField = false;
    // Every id field is read through this lambda, so anyField records whether any of them held
    // text, even one filtered out below. The processor model is read directly and does not count.
    const auto field = [&](const char* name) {
        auto value = IdField(tables, name);
        anyField = anyField || !value.empty();
        return value;
    };
    const auto add = [&](std::string_view key, std::string value) {
        if (!value.empty()) {
            info.SysInfos.push_back({std::string(key), std::move(value)});
        }
    };
    add("uuid", StoredOrderUuid(field("product_uuid")));
    if (auto maker = field("sys_vendor"); !Contains(maker, "system")) {
        add("manufacturer", std::move(maker));
    }
    if (auto product = field("product_name"); !Contains(product, "??")) {
        add("product", std::move(product));
    }
    add("version", field("product_version"));
    if (auto serial = field("product_serial");
        !Contains(serial, "To Be") && !Contains(serial, "Unknown") && !Contains(serial, "xxx") &&
        !Contains(serial, "000")) {
        add("serial", std::move(serial));
    }
    add("basemanufacturer", field("board_vendor"));
    add("baseproduct", field("board_name"));
    add("baseversion", field("board_version"));
    add("baseserial", field("board_serial"));

    TChassisInfo chassis;
    chassis.Manufacturer = field("chassis_vendor");
    chassis.Version = field("chassis_version");
    chassis.Serial = field("chassis_serial");
    chassis.AssetTag = field("chassis_asset_tag");
    const auto type = field("chassis_type");
    // Only one to three digits are taken, masked to a byte: "3" gives 3 and "300" gives 44. Any
    // other text leaves the default type.
    if (!type.empty() && std::all_of(type.begin(), type.end(), ::isdigit) && type.size() <= 3) {
        chassis.ChassisType = static_cast<std::uint8_t>(std::stoi(type) & 0xFF);
    }
    // The chassis is added when it has a type text or a maker. IsLaptop is taken from its type
    // either way, which is the default type when no digits were read.
    if (!type.empty() || !chassis.Manufacturer.empty()) {
        info.Chassis.push_back(chassis);
    }
    info.IsLaptop = IsLaptopChassisType(chassis.ChassisType);

    TBiosInfo bios;
    bios.Vendor = field("bios_vendor");
    bios.Version = field("bios_version");
    if (!bios.Vendor.empty() || !bios.Version.empty()) {
        info.Bios.push_back(bios);
    }
    info.Valid = anyField;
    // The model is added only to a record already valid, so a model alone never makes a record
    // valid.
    if (info.Valid) {
        auto model = GetSmBiosString({std::string(TrimControlAndBlanks(tables.ProcessorModel))}, 1);
        if (!model.empty()) {
            info.Processors.CPUs.push_back({{}, std::move(model), 0});
        }
    }
    return info;
}

} // namespace

TSmBiosInfo SmBiosInfoFromTables(const platform::TFirmwareTables& tables) {
    // An empty raw table selects the id fields. A non-empty one is parsed, and the id fields are
    // then not consulted.
    return tables.RawTable.empty() ? InfoFromIdFields(tables) : InfoFromTable(tables);
}

} // namespace korvane
