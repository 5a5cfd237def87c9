/*
 * Checks SmBiosInfoFromTables, which builds a TSmBiosInfo from platform::TFirmwareTables. The
 * record can come from a raw SMBIOS table or, when no table is given, from Linux-style id fields
 * and a processor model. PortableChassis can overrule the table's chassis type when deciding
 * IsLaptop. ShortBoardMaker and BuildSysInfoSummary then shape the record's text into a title and
 * summary lines.
 */
#include "system/SmBiosTables.h"
#include "system/SysInfoSummary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace korvane {
namespace {

// Without KORVANE_SOURCE_DIR the test fails, but the read still tries "." so the later asserts
// fail in order rather than crashing.
std::vector<std::uint8_t> DesktopTable() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    std::ifstream file(fs::path(source != nullptr ? source : ".") / "tests/data/smbios/desktop.dmi",
                       std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A crafted desktop table (no real serial numbers), checked against dmidecode 3.4. dmidecode
// prints the UUID with its first three fields swapped and takes the extended ROM size (32 MB);
// the record keeps the stored byte order and the one-byte ROM size rule.
TEST(SysInfoTest, DesktopTableAgreesWithDmidecode) {
    platform::TFirmwareTables tables;
    tables.RawTable = DesktopTable();
    const auto info = SmBiosInfoFromTables(tables);
    ASSERT_TRUE(info.Valid);
    EXPECT_FALSE(info.IsLaptop);
    ASSERT_EQ(info.Bios.size(), 1u);
    EXPECT_EQ(info.Bios[0].Vendor, "American Megatrends International, LLC.");
    EXPECT_EQ(info.Bios[0].Version, "F12");
    // The one-byte rule gives (0xFF + 1) × 64 KB = 16777216 bytes.
    EXPECT_EQ(info.Bios[0].RomSize, 16 * 1024 * 1024);
    EXPECT_TRUE(info.Bios[0].PCI_Bus);
    EXPECT_FALSE(info.Bios[0].ISA_Bus);
    EXPECT_TRUE(info.Bios[0].Socketed);
    // The same bytes, read field by field as stored, without the swap dmidecode applies.
    EXPECT_EQ(SmBiosValue(info, "uuid"), "03D502E0045E05B63206070008000900");
    EXPECT_EQ(SmBiosValue(info, "manufacturer"), "Gigabyte Technology Co., Ltd.");
    EXPECT_EQ(SmBiosValue(info, "product"), "B550 AORUS ELITE V2");
    EXPECT_EQ(SmBiosValue(info, "version"), "-CF");
    EXPECT_EQ(SmBiosValue(info, "serial"), "Default string");
    EXPECT_EQ(SmBiosValue(info, "basemanufacturer"), "Gigabyte Technology Co., Ltd.");
    EXPECT_EQ(SmBiosValue(info, "baseproduct"), "B550 AORUS ELITE V2");
    EXPECT_EQ(SmBiosValue(info, "baseversion"), "x.x");
    ASSERT_EQ(info.Chassis.size(), 1u);
    EXPECT_EQ(info.Chassis[0].ChassisType, 3);
    ASSERT_EQ(info.Processors.CPUs.size(), 1u);
    EXPECT_EQ(info.Processors.CPUs[0].Manufacturer, "Advanced Micro Devices, Inc.");
    EXPECT_EQ(info.Processors.CPUs[0].Model, "AMD Ryzen 7 5800X 8-Core Processor");
    EXPECT_EQ(info.Processors.CPUs[0].Speed, 3800);
    EXPECT_EQ(info.Processors.MaxSupportedCPU, 4850);
    ASSERT_EQ(info.Ports.size(), 2u);
    EXPECT_EQ(info.Ports[0].Connector, "PS/2");
    EXPECT_EQ(info.Ports[0].PortName, "PS2Mouse");
    EXPECT_EQ(info.Ports[0].PortType, "Mouse Port");
    EXPECT_EQ(info.Ports[1].Connector, "RJ-45");
    EXPECT_EQ(info.Ports[1].PortType, "Network Port");
    ASSERT_EQ(info.OnboardDevices.size(), 1u);
    EXPECT_EQ(info.OnboardDevices[0].DeviceType, "NET");
    EXPECT_EQ(info.OnboardDevices[0].Description, "Onboard LAN");
    EXPECT_TRUE(info.OnboardDevices[0].Enabled);
    EXPECT_EQ(info.OemStrings, std::vector<std::string>{"Default string"});
    // 131072 MB across four slots. The filled banks are 0 and 2 at 16384 MB each, so TotalMem is
    // 32768.
    EXPECT_EQ(info.Memory.MaxMem, 131072u);
    EXPECT_EQ(info.Memory.NumSlots, 4u);
    EXPECT_EQ(info.Memory.TotalMem, 32768u);
    ASSERT_EQ(info.MemoryBanks.size(), 4u);
    const int sizes[] = {16384, 0, 16384, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(info.MemoryBanks[i].BankSize, sizes[i]);
        EXPECT_EQ(info.MemoryBanks[i].Locator, i % 2 == 0 ? "DIMM 0" : "DIMM 1");
    }
    EXPECT_EQ(info.MemoryBanks[0].Vendor, "Kingston");
    EXPECT_EQ(info.MemoryBanks[0].Model, "KF3200C16D4/16GX");
    EXPECT_EQ(info.MemoryBanks[0].Speed, 3200);
    EXPECT_EQ(info.MemoryBanks[0].MemType, 0x1A);
    EXPECT_EQ(info.MemoryBanks[0].FormFactor, 9);
}

// The fields as Linux hands them over: file contents with their line ends.
TEST(SysInfoTest, IdFieldsServeWhenTheTableIsUnreadable) {
    platform::TFirmwareTables tables;
    // Line ends are stripped, and an empty value such as product_serial gives an empty field.
    // chassis_type 10 makes the record a laptop.
    tables.IdFields = {
        {"sys_vendor", "LENOVO\n"},
        {"product_name", "20XW0055GE\n"},
        {"product_uuid", "e002d503-5e04-b605-3206-070008000900\n"},
        {"product_serial", ""},
        {"board_vendor", "LENOVO\n"},
        {"board_name", "20XW0055GE\n"},
        {"chassis_type", "10\n"},
        {"bios_version", "N32ET86W (1.62 )\n"},
    };
    tables.ProcessorModel = " 11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz";
    const auto info = SmBiosInfoFromTables(tables);
    ASSERT_TRUE(info.Valid);
    EXPECT_TRUE(info.IsLaptop);
    // The first three uuid fields are byte-swapped back to stored order: e002d503 becomes
    // 03D502E0, 5e04 becomes 045E and b605 becomes 05B6. This gives the same uuid as the desktop
    // table.
    EXPECT_EQ(SmBiosValue(info, "uuid"), "03D502E0045E05B63206070008000900");
    EXPECT_EQ(SmBiosValue(info, "basemanufacturer"), "LENOVO");
    EXPECT_EQ(SmBiosValue(info, "baseproduct"), "20XW0055GE");
    EXPECT_EQ(SmBiosValue(info, "serial"), "");
    ASSERT_EQ(info.Processors.CPUs.size(), 1u);
    EXPECT_EQ(info.Processors.CPUs[0].Model, "11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz");
    // Only the line end is stripped; the space inside "(1.62 )" stays.
    EXPECT_EQ(info.Bios.at(0).Version, "N32ET86W (1.62 )");

    // Nothing readable: no record, and no processor without one.
    platform::TFirmwareTables unreadable;
    // Only empty serials are given, so no record is made, and the processor model is not added on
    // its own.
    unreadable.IdFields = {{"product_serial", ""}, {"board_serial", ""}};
    unreadable.ProcessorModel = tables.ProcessorModel;
    const auto none = SmBiosInfoFromTables(unreadable);
    EXPECT_FALSE(none.Valid);
    EXPECT_TRUE(none.Processors.CPUs.empty());
    EXPECT_FALSE(SmBiosInfoFromTables({}).Valid);
}

// Both Windows sources hand over the raw table; WMI adds its own enclosure answer, which wins over
// the table's chassis types.
TEST(SysInfoTest, ATableIsParsedWhateverItsSource) {
    // A chassis structure of a notebook (type 10), then the end-of-table structure.
    const std::vector<std::uint8_t> notebook{3, 9, 0, 0, 0, 10, 0, 0, 0, 0, 0, 127, 4, 1, 0, 0, 0};
    platform::TFirmwareTables tables;
    tables.RawTable = notebook;
    // The bytes are: type 3, length 9, handle 0, type byte 10 at offset 5, then two zeros for the
    // empty string set. Then type 127, length 4, handle 1, and two zeros.
    auto info = SmBiosInfoFromTables(tables);
    EXPECT_TRUE(info.Valid);
    EXPECT_TRUE(info.IsLaptop);
    ASSERT_EQ(info.Chassis.size(), 1u);
    EXPECT_EQ(info.Chassis[0].ChassisType, 10);

    // PortableChassis set to false overrules the table's type 10.
    tables.PortableChassis = false;
    info = SmBiosInfoFromTables(tables);
    EXPECT_TRUE(info.Valid);
    EXPECT_FALSE(info.IsLaptop);
}

TEST(SysInfoTest, BoardMakersAreShortened) {
    // The table shows "PC", "INC" and "Inc." dropped, surrounding spaces trimmed, and
    // "Hewlett-Packard" and either spelling of ASUSTeK COMPUTER INC. shortened. "HP Compaq" keeps
    // only "Compaq". "Co., Ltd." is left as it is.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Hewlett-Packard", "HP"},
        {"ASUSTeK COMPUTER INC.", "ASUS"},
        {"ASUSTeK Computer Inc.", "ASUS"},
        {"HP Compaq", "Compaq"},
        {"Hewlett Packard HP", "HP"},
        {"Acer PC", "Acer"},
        {"Micro-Star International Co., Ltd.", "Micro-Star International Co., Ltd."},
        {"Some PC Maker INC", "Some Maker"},
        {"  Dell Inc.  ", "Dell"},
    };
    for (const auto& [maker, shown] : cases) {
        EXPECT_EQ(ShortBoardMaker(std::string(maker)), shown) << maker;
    }
}

TEST(SysInfoTest, SummaryLines) {
    TSmBiosInfo info;
    info.Valid = true;
    info.SysInfos = {{"baseproduct", "B550"}, {"basemanufacturer", "ASUSTeK COMPUTER INC."}};
    info.Processors.CPUs = {{"AMD", "", 0}, {"AMD", "Ryzen 7", 0}};
    info.Memory.TotalMem = 16384;
    info.Memory.MaxMem = 32768;
    // The title joins the computer name and the short maker plus product with CRLF. The CPU with
    // an empty model is passed over. The memory line adds the given words and MaxMem because 32768
    // exceeds 16384.
    auto summary = BuildSysInfoSummary(info, "WORKSTATION", "Debian 12", "erweiterbar auf");
    EXPECT_EQ(summary.Title, "WORKSTATION\r\nASUS B550");
    EXPECT_EQ(summary.Processor, "Ryzen 7");
    EXPECT_EQ(summary.MemoryLine, "16384 MB RAM erweiterbar auf 32768 MB");
    EXPECT_EQ(summary.SummaryText(),
              "Debian 12\r\nRyzen 7\r\n16384 MB RAM erweiterbar auf 32768 MB");

    // With MaxMem equal to TotalMem the extension is left out. With no name and no maker the title
    // is the product alone.
    info.Memory.MaxMem = 16384;
    info.SysInfos = {{"baseproduct", "B550"}};
    summary = BuildSysInfoSummary(info, "", "Debian 12", "expandable to");
    EXPECT_EQ(summary.MemoryLine, "16384 MB RAM");
    EXPECT_EQ(summary.Title, "B550");

    // With no memory and no processor, the summary text keeps only the OS line; empty lines are
    // not joined in.
    info.Memory.TotalMem = 0;
    info.Processors.CPUs.clear();
    EXPECT_EQ(BuildSysInfoSummary(info, "PC", "Debian 12", "").SummaryText(), "Debian 12");
}

} // namespace
} // namespace korvane
