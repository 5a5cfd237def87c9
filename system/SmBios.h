#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The firmware's SMBIOS structure table as one record: what the system summary shows (board,
// processor, memory, laptop or desktop) and the rest of the identification the table carries.
namespace korvane {

struct TCPU {
    std::string Manufacturer;
    std::string Model; // the processor version text
    int Speed = 0;     // current speed, MHz
};

struct TProcessorInfo {
    int MaxSupportedCPU = 0; // maximum speed of the first processor, MHz
    std::vector<TCPU> CPUs;
};

struct TMemInfo {
    std::uint64_t MaxMem = 0; // MB
    std::uint64_t NumSlots = 0;
    std::uint64_t TotalMem = 0; // MB
};

struct TBiosInfo {
    int RomSize = 0; // bytes
    std::string Version;
    std::string Vendor;
    bool PCI_Bus = false;
    bool ISA_Bus = false;
    bool Socketed = false;
};

struct TMemBankInfo {
    int BankNo = 0;
    int BankSize = 0; // MB
    int Speed = 0;    // MHz
    int FormFactor = 0;
    int MemType = 0;
    std::string Locator;
    std::string Vendor;
    std::string Serial;
    std::string Model;
};

struct TChassisInfo {
    std::string AssetTag;
    std::string Manufacturer;
    std::string Serial;
    std::string Version;
    std::uint8_t ChassisType = 0; // as stored, the lock flag in bit 7 included
};

struct TPortInfo {
    std::string Connector;
    std::string PortName;
    std::string PortType;
};

struct TOnboardDeviceInfo {
    std::string Description;
    std::string DeviceType;
    bool Enabled = false;
};

struct TSmBiosPair {
    std::string Key;
    std::string Value;
};

struct TSmBiosInfo {
    bool Valid = false;
    bool IsLaptop = false;
    TProcessorInfo Processors;
    TMemInfo Memory;
    std::vector<TBiosInfo> Bios;
    std::vector<TOnboardDeviceInfo> OnboardDevices;
    std::vector<TChassisInfo> Chassis;
    std::vector<TMemBankInfo> MemoryBanks;
    std::vector<TPortInfo> Ports;
    std::vector<std::string> OemStrings;
    // "uuid", "manufacturer", "product", "version", "serial" of the system and "basemanufacturer",
    // "baseproduct", "baseversion", "baseserial" of the board, in the order first set.
    std::vector<TSmBiosPair> SysInfos;
};

void ClearSmBiosInfo(TSmBiosInfo& info);

// Fills the record from the raw table. Never reads outside the bytes: a structure cut short
// reads as zeros, and the walk ends with the data, at the end-of-table structure (type 127) or
// after 1000 structures.
void ParseSmBiosTable(std::span<const std::uint8_t> data, TSmBiosInfo& info);

// String number n of a structure's string set: "" for 0, "??" for a number past the set. The
// text is made UTF-8 (bytes that are not UTF-8 are read as Latin-1), made safe for markup
// ('"', '&', '<', '>' as entities) and loses the character U+00FF.
std::string GetSmBiosString(const std::vector<std::string>& strings, int n);

// The value of a SysInfos key, or empty.
std::string SmBiosValue(const TSmBiosInfo& info, std::string_view key);

// Chassis types of portables: laptop, notebook, hand held, sub notebook.
bool IsLaptopChassisType(int type);

} // namespace korvane
