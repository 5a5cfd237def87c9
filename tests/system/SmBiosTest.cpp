/*
 * Feeds hand-built tables to ParseSmBiosTable and checks the TSmBiosInfo it fills. The tests cover
 * where the walk starts and stops, which structures and strings are kept, how sizes, flags and
 * codes become fields, and how strings are trimmed, cut and escaped. Most tables come from the
 * builder's chained setters, so each offset in a test is the field it checks.
 */
#include "system/SmBios.h"

#include "system/SmBiosBuilder.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using testing::SmBiosTable;
using testing::TSmBiosStructure;

// The record starts with Valid set and a stale OEM string. Where a test finds these gone, the
// parse has reset the record rather than adding to it.
TSmBiosInfo Parse(const std::vector<std::uint8_t>& table) {
    TSmBiosInfo info;
    info.Valid = true;
    info.OemStrings.push_back("left from before");
    ParseSmBiosTable(table, info);
    return info;
}

// A type 2 structure of length 8 with the maker as string 1 at offset 4. The tests read it back as
// "basemanufacturer".
TSmBiosStructure Board(std::string maker) {
    return TSmBiosStructure(2, 8).Str(4, std::move(maker));
}

// A table that starts with 0x55 0xAA and is padded to 16 bytes is read from byte 16. The same
// structures without that header are read from byte 0.
TEST(SmBiosTest, TablesWithTheRawHeaderAreReadFromByte16) {
    auto table = SmBiosTable({Board("Maker")});
    std::vector<std::uint8_t> withHeader{0x55, 0xAA};
    withHeader.resize(16, 0);
    withHeader.insert(withHeader.end(), table.begin(), table.end());
    EXPECT_EQ(SmBiosValue(Parse(withHeader), "basemanufacturer"), "Maker");
    EXPECT_EQ(SmBiosValue(Parse(table), "basemanufacturer"), "Maker");

    // Too short for the header: read from byte 0, where the 0x55 "structure" swallows the rest.
    const std::vector<std::uint8_t> shortTable{0x55, 0xAA, 2, 8, 0, 0, 0, 0, 1, 0, 0};
    const auto info = Parse(shortTable);
    // Nothing is kept, Valid is cleared, and the seeded OEM string is gone too.
    EXPECT_TRUE(info.SysInfos.empty());
    EXPECT_FALSE(info.Valid);
    EXPECT_TRUE(info.OemStrings.empty());
}

TEST(SmBiosTest, SystemFieldsFollowTheirFilters) {
    const auto info = Parse(SmBiosTable({
        TSmBiosStructure(1, 27)
            .Str(4, "To Be Filled By O.E.M.")
            .Str(5, "Box??")
            .Str(6, "  1.0 ")
            .Str(7, "To Be Filled By O.E.M.")
            .Byte(8, 0x01)
            .Byte(9, 0xAB)
            .Byte(23, 0xFF),
        Board("AT&T").Str(5, "B450 \"Pro\"").Str(7, "<serial>"),
        TSmBiosStructure(1, 27)
            .Str(4, "Acme system")
            .Str(5, "Z1")
            .Str(7, "Unknown")
            .Byte(8, 0x01)
            .Byte(9, 0xAB),
    }));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"uuid", "01AB0000000000000000000000000000"},
        {"manufacturer", "To Be Filled By O.E.M."},
        {"version", "1.0"},
        {"basemanufacturer", "AT&amp;T"},
        {"baseproduct", "B450 &quot;Pro&quot;"},
        {"baseserial", "&lt;serial&gt;"},
        {"product", "Z1"},
    };
    // Asserting the size first keeps the indexed loop below from reading past SysInfos.
    ASSERT_EQ(info.SysInfos.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(info.SysInfos[i].Key, expected[i].first);
        EXPECT_EQ(info.SysInfos[i].Value, expected[i].second);
    }
}

TEST(SmBiosTest, StringRules) {
    const std::vector<std::string> strings{"  Plain\t", "Caf\xE9", "Caf\xC3\xA9", "\xFFy",
                                           "y\xC3\xBF"};
    const std::pair<int, std::string_view> cases[] = {
        {0, ""},  {1, "  Plain\t"}, {2, "Caf\xC3\xA9"}, {3, "Caf\xC3\xA9"},
        {4, "y"}, {5, "y"},         {6, "??"},          {255, "??"},
    };
    for (const auto& [number, text] : cases) {
        EXPECT_EQ(GetSmBiosString(strings, number), text) << number;
    }
    // Structures point past their set, and trim and cut what they read.
    const auto info = Parse(SmBiosTable({
        TSmBiosStructure(3, 17).Byte(4, 3).Str(6, std::string(300, 'v')).Str(7, " \x01s\x1f "),
    }));
    // Offset 4 asks for string 3, but only two strings exist (version is 1, serial is 2). The
    // 300-character version is cut to 255 characters, and the spaces and control bytes around "s"
    // are trimmed.
    ASSERT_EQ(info.Chassis.size(), 1u);
    EXPECT_EQ(info.Chassis[0].Manufacturer, "??");
    EXPECT_EQ(info.Chassis[0].Version, std::string(255, 'v'));
    EXPECT_EQ(info.Chassis[0].Serial, "s");
}

TEST(SmBiosTest, MemoryBanksAndTotals) {
    // A type 6 module with its size byte at offset 9.
    const auto module = [](std::uint8_t size) { return TSmBiosStructure(6, 12).Byte(9, size); };
    const auto device = [](std::uint16_t size) {
        // A type 17 device. It has the size word at 12, form factor at 14, locator string 1 at 16,
        // memory type at 18, speed at 21, vendor string 2 at 23 and model string 3 at 26. The
        // serial at offset 24 is left 0, so it reads as empty.
        return TSmBiosStructure(17, 28)
            .Word(12, size)
            .Byte(14, 9)
            .Str(16, "DIMM A")
            .Byte(18, 26)
            .Word(21, 3200)
            .Str(23, "Kingston")
            .Str(26, "KF432C16");
    };
    auto info = Parse(SmBiosTable({module(6), module(6), device(8192), device(8192),
                                   TSmBiosStructure(16, 15).DWord(7, 33554432).Word(13, 4)}));
    // Only the two devices become banks; the size-6 modules add none. TotalMem is 2 × 8192 = 16384
    // MB. The type 16 maximum of 33554432 KB / 1024 gives MaxMem 32768 MB, and offset 13 gives
    // four slots.
    ASSERT_EQ(info.MemoryBanks.size(), 2u);
    for (const auto& bank : info.MemoryBanks) {
        EXPECT_EQ(bank.BankSize, 8192);
        EXPECT_EQ(bank.Locator, "DIMM A");
        EXPECT_EQ(bank.Vendor, "Kingston");
        EXPECT_EQ(bank.Model, "KF432C16");
        EXPECT_EQ(bank.Serial, "");
        EXPECT_EQ(bank.Speed, 3200);
        EXPECT_EQ(bank.FormFactor, 9);
        EXPECT_EQ(bank.MemType, 26);
    }
    EXPECT_EQ(info.Memory.TotalMem, 16384u);
    EXPECT_EQ(info.Memory.MaxMem, 32768u);
    EXPECT_EQ(info.Memory.NumSlots, 4u);

    // Modules alone: sizes 2^n MB for valid size bytes; 0x7D to 0x7F are not sizes.
    info = Parse(SmBiosTable({module(0x85), module(0x7F), module(4)}));
    ASSERT_EQ(info.MemoryBanks.size(), 3u);
    // 0x85 gives 2^5 = 32 MB, so its top bit is not part of n. The total is 32 + 0 + 16 = 48 MB.
    EXPECT_EQ(info.MemoryBanks[0].BankSize, 32);
    EXPECT_EQ(info.MemoryBanks[1].BankSize, 0);
    EXPECT_EQ(info.Memory.TotalMem, 48u);

    // Device sizes in KB round to whole MB with halves to even; 0xFFFF is unknown and 0x7FFF
    // hands over to the extended size.
    const std::pair<std::vector<std::uint16_t>, std::uint64_t> totals[] = {
        {{0x8000 | 1536}, 2}, {{0x8000 | 2560}, 2},   {{0x8000 | 2561}, 3},
        {{0x8000 | 511}, 0},  {{0xFFFF, 1024}, 1024},
    };
    // The top bit 0x8000 marks a size in KB. 1536 KB is 1.5 MB and rounds to 2, 2560 KB is 2.5 MB
    // and rounds to 2 (the even neighbour), 2561 rounds to 3, and 511 rounds to 0. In the last
    // case the unknown 0xFFFF adds nothing beside 1024 MB.
    for (const auto& [sizes, total] : totals) {
        std::vector<std::uint8_t> table;
        for (const auto size : sizes) {
            device(size).AppendTo(table);
        }
        EXPECT_EQ(Parse(table).Memory.TotalMem, total);
    }
    // Length 34 reaches the extended size DWord at offset 28, which the 0x7FFF size word defers
    // to: 65536 MB.
    const auto extended =
        Parse(SmBiosTable({TSmBiosStructure(17, 34).Word(12, 0x7FFF).DWord(28, 65536)}));
    EXPECT_EQ(extended.Memory.TotalMem, 65536u);
    EXPECT_EQ(extended.MemoryBanks.at(0).BankSize, 65536);
}

TEST(SmBiosTest, BiosProcessorsPortsDevicesAndOemStrings) {
    const auto info = Parse(SmBiosTable({
        TSmBiosStructure(0, 24),
        TSmBiosStructure(0, 24).Str(4, "AMI").Str(5, "F12").Byte(9, 0xFF).Byte(10, 0x90).Byte(12,
                                                                                              0x02),
        TSmBiosStructure(0, 24).Str(4, "Second"),
        TSmBiosStructure(4, 42)
            .Str(7, "AMD")
            .Str(16, "Ryzen 7 5800X")
            .Word(20, 4850)
            .Word(22, 3800),
        TSmBiosStructure(4, 42).Str(7, "AMD").Word(20, 1).Word(22, 2),
        TSmBiosStructure(8, 9).Str(6, "LAN").Byte(7, 11).Byte(8, 31),
        TSmBiosStructure(8, 9).Byte(7, 39).Byte(8, 0xFF),
        TSmBiosStructure(8, 9).Byte(7, 38).Byte(8, 34),
        TSmBiosStructure(10, 10)
            .Byte(4, 0x83)
            .Str(5, "Video")
            .Byte(6, 0x05)
            .Str(7, "Ethernet")
            .Byte(8, 0x8A),
        TSmBiosStructure(11, 5).Byte(4, 3).ExtraString("one").ExtraString("two"),
        TSmBiosStructure(127, 4),
        Board("After end marker"),
    }));
    // Of the three BIOS structures, only the one with vendor AMI is kept. The first has no
    // strings, and "Second" comes after it.
    ASSERT_EQ(info.Bios.size(), 1u);
    EXPECT_EQ(info.Bios[0].Vendor, "AMI");
    EXPECT_EQ(info.Bios[0].Version, "F12");
    // ROM size is (byte at offset 9 + 1) × 64 KB: (0xFF + 1) × 65536.
    EXPECT_EQ(info.Bios[0].RomSize, 256 * 65536);
    // 0x90 at offset 10 sets characteristics bits 7 and 4, read here as PCI and ISA. 0x02 at
    // offset 12 is bit 17 of the characteristics, read as socketed.
    EXPECT_TRUE(info.Bios[0].PCI_Bus);
    EXPECT_TRUE(info.Bios[0].ISA_Bus);
    EXPECT_TRUE(info.Bios[0].Socketed);

    // 4850 comes from the first processor's offset 20, not from the second's 1.
    EXPECT_EQ(info.Processors.MaxSupportedCPU, 4850);
    ASSERT_EQ(info.Processors.CPUs.size(), 2u);
    EXPECT_EQ(info.Processors.CPUs[0].Model, "Ryzen 7 5800X");
    EXPECT_EQ(info.Processors.CPUs[0].Speed, 3800);
    // The second processor sets no string at offset 16, so its model is empty.
    EXPECT_EQ(info.Processors.CPUs[1].Model, "");

    ASSERT_EQ(info.Ports.size(), 3u);
    // Offset 6 is the port's name string, offset 7 its connector code and offset 8 its port type
    // code.
    EXPECT_EQ(info.Ports[0].Connector, "RJ-45");
    EXPECT_EQ(info.Ports[0].PortName, "LAN");
    EXPECT_EQ(info.Ports[0].PortType, "Network Port");
    // Connector code 39 and port type 0xFF come out as "other" and "Other".
    EXPECT_EQ(info.Ports[1].Connector, "other");
    EXPECT_EQ(info.Ports[1].PortType, "Other");
    EXPECT_EQ(info.Ports[2].Connector, "PC-98Full");
    EXPECT_EQ(info.Ports[2].PortType, "Other");

    // A type 10 structure of length 10 holds (10 − 4) / 2 = 3 devices, each a type byte and a
    // description string.
    ASSERT_EQ(info.OnboardDevices.size(), 3u);
    // 0x83 is enabled (top bit) with type 3, shown as "VGA". 0x05 has the top bit clear, so it is
    // disabled with type 5, shown as "NET".
    EXPECT_EQ(info.OnboardDevices[0].DeviceType, "VGA");
    EXPECT_EQ(info.OnboardDevices[0].Description, "Video");
    EXPECT_TRUE(info.OnboardDevices[0].Enabled);
    EXPECT_EQ(info.OnboardDevices[1].DeviceType, "NET");
    EXPECT_FALSE(info.OnboardDevices[1].Enabled);
    // 0x8A has type 10, shown as its number. Its description string at offset 9 is never set.
    EXPECT_EQ(info.OnboardDevices[2].DeviceType, "10");
    EXPECT_EQ(info.OnboardDevices[2].Description, "");

    EXPECT_EQ(info.OemStrings, (std::vector<std::string>{"one", "two", "??"}));
    // The board after the type 127 structure is never read.
    EXPECT_EQ(SmBiosValue(info, "basemanufacturer"), "");
}

TEST(SmBiosTest, CharacteristicsNotSupportedClearsTheBusFlags) {
    // Bit 3 of 0x98 clears the PCI, ISA and socketed flags, even though bits 7 and 4 are set.
    const auto info =
        Parse(SmBiosTable({TSmBiosStructure(0, 18).Str(4, "V").Byte(10, 0x98).Byte(12, 2)}));
    ASSERT_EQ(info.Bios.size(), 1u);
    EXPECT_FALSE(info.Bios[0].PCI_Bus || info.Bios[0].ISA_Bus || info.Bios[0].Socketed);
}

TEST(SmBiosTest, ChassisTypeKeepsTheLockFlag) {
    const auto info = Parse(SmBiosTable({TSmBiosStructure(3, 9).Byte(5, 0x89)}));
    ASSERT_EQ(info.Chassis.size(), 1u);
    // The stored type 0x89 keeps its top bit, and IsLaptopChassisType(0x89) is false, even though
    // 0x89 & 0x7F = 9 is one of the laptop types below.
    EXPECT_EQ(info.Chassis[0].ChassisType, 0x89);
    EXPECT_FALSE(IsLaptopChassisType(info.Chassis[0].ChassisType));
    for (const int type : {9, 10, 11, 14}) {
        EXPECT_TRUE(IsLaptopChassisType(type));
    }
    EXPECT_FALSE(IsLaptopChassisType(3));
}

// Firmware leaves stale structures after the end-of-table marker; read, they replaced the
// system's identity and added a leftover memory device of a petabyte to 32 GB.
TEST(SmBiosTest, WalkStopsAtTheEndOfTableStructure) {
    // A type 1 system whose first uuid byte tells the copies apart.
    const auto system = [](std::uint8_t uuid) {
        return TSmBiosStructure(1, 27).Str(4, "Maker").Byte(8, uuid);
    };
    // A type 17 device of length 34, so offset 28 holds the extended size.
    const auto device = [](std::uint16_t size, std::uint32_t extended) {
        return TSmBiosStructure(17, 34).Word(12, size).DWord(28, extended);
    };
    const auto info = Parse(SmBiosTable({
        system(0xAA),
        device(16384, 0),
        device(16384, 0),
        TSmBiosStructure(127, 4),
        system(0xBB),
        device(0x7FFF, 0x40000000),
    }));
    // The system after the marker does not replace the uuid, and TotalMem is just 2 × 16384 =
    // 32768 MB.
    EXPECT_EQ(SmBiosValue(info, "uuid"), "AA000000000000000000000000000000");
    EXPECT_EQ(info.Memory.TotalMem, 32768u);
    EXPECT_EQ(info.MemoryBanks.size(), 2u);
}

// 1000 port structures are all read, and the board placed 1001st is not.
TEST(SmBiosTest, WalkStopsAfter1000Structures) {
    std::vector<std::uint8_t> table;
    for (int i = 0; i < 1000; ++i) {
        TSmBiosStructure(8, 9).AppendTo(table);
    }
    Board("Beyond the limit").AppendTo(table);
    const auto info = Parse(table);
    EXPECT_EQ(info.Ports.size(), 1000u);
    EXPECT_TRUE(info.SysInfos.empty());
}

} // namespace
} // namespace korvane
