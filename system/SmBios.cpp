/*
 * Walks a raw SMBIOS table structure by structure and fills a TSmBiosInfo. For each structure,
 * ReadStrings collects the string set that follows the formatted area and finds where the next
 * structure starts. The formatted area is then copied into a TStructure, a zero-filled buffer
 * sized per type by BufferSize, and handed to that type's reader. Readers append to or overwrite
 * parts of the record. Counters and size sums that span structures live in a TWalk for one call,
 * and total memory is settled from them after the walk.
 */
#include "system/SmBios.h"

#include "system/DriveModel.h"
#include "system/SmBiosNames.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace korvane {

namespace {

// Bounds the walk, so a table whose lengths never reach the end still stops.
constexpr int kMaxStructures = 1000;
constexpr int kEndOfTable = 127;
constexpr std::size_t kMaxStringLength = 255;

// One structure's formatted area, zero-filled past its length and past the data.
class TStructure {
public:
    // Copies the smallest of the declared length, the buffer size and the bytes left in the data.
    // A structure cut short reads as zeros, bytes past the declared length stay zero, and a buffer
    // size of 0 copies nothing.
    TStructure(std::span<const std::uint8_t> data, std::size_t start, std::size_t length,
               std::size_t bufferSize, const std::vector<std::string>& strings)
        : FBytes(bufferSize, 0), FStrings(strings), FLength(length) {
        const auto available = start < data.size() ? data.size() - start : 0;
        const auto count = std::min({length, bufferSize, available});
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(start), count, FBytes.begin());
    }

    std::size_t Length() const { return FLength; }
    // Offsets past the buffer read as 0, which Str turns into "".
    std::uint8_t Byte(std::size_t offset) const {
        return offset < FBytes.size() ? FBytes[offset] : 0;
    }
    // Little-endian: bytes 0x34, 0x12 give 0x1234.
    std::uint16_t Word(std::size_t offset) const {
        return static_cast<std::uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
    }
    std::uint32_t DWord(std::size_t offset) const {
        return static_cast<std::uint32_t>(Word(offset)) |
               (static_cast<std::uint32_t>(Word(offset + 2)) << 16);
    }
    std::uint64_t QWord(std::size_t offset) const {
        return static_cast<std::uint64_t>(DWord(offset)) |
               (static_cast<std::uint64_t>(DWord(offset + 4)) << 32);
    }
    // The string whose number is held in the byte at the offset.
    std::string Str(std::size_t offset) const { return GetSmBiosString(FStrings, Byte(offset)); }
    bool HasStrings() const { return !FStrings.empty(); }

private:
    std::vector<std::uint8_t> FBytes;
    // Refers to the caller's string set, which ParseSmBiosTable clears and refills for every
    // structure, so a TStructure must not outlive its loop pass.
    const std::vector<std::string>& FStrings;
    std::size_t FLength;
};

// Reads the string set that starts at the offset; answers where the next structure starts.
std::size_t ReadStrings(std::span<const std::uint8_t> data, std::size_t start,
                        std::vector<std::string>& strings) {
    strings.clear();
    if (start >= data.size()) {
        return data.size();
    }
    // An empty string set is just two zero bytes.
    if (data[start] == 0) {
        return start + 2;
    }
    auto position = start;
    while (position < data.size()) {
        const auto end = std::find(data.begin() + static_cast<std::ptrdiff_t>(position), data.end(),
                                   std::uint8_t{0});
        const auto stop = static_cast<std::size_t>(end - data.begin());
        // A string longer than 255 bytes is cut to 255, but the scan still moves past its
        // terminator.
        const auto length = std::min(stop - position, kMaxStringLength);
        const std::string_view raw(reinterpret_cast<const char*>(data.data() + position), length);
        strings.emplace_back(TrimControlAndBlanks(raw));
        position = stop + 1;
        // A zero right after a terminator ends the set: "AB\0C\0\0" at offset s yields "AB" and
        // "C" and returns s + 6.
        if (position >= data.size() || data[position] == 0) {
            return position + 1;
        }
    }
    // The data ended inside the set; returning its size ends the walk.
    return data.size();
}

// Accepts a multibyte sequence by its lead byte's pattern (110, 1110 or 11110) followed by that
// many 10xxxxxx bytes, all inside the text.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c >= 0x80) {
            if ((c >> 5) == 6) {
                extra = 1;
            } else if ((c >> 4) == 14) {
                extra = 2;
            } else if ((c >> 3) == 30) {
                extra = 3;
            } else {
                return false;
            }
        }
        // For a plain byte extra is 0 and this never fires; for a lead byte it refuses a sequence
        // cut off by the end.
        if (i + extra >= text.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string result;
    for (const unsigned char c : text) {
        if (c < 0x80) {
            result += static_cast<char>(c);
        } else {
            // Each byte from 0x80 becomes two: 0xE9 gives 0xC3 0xA9.
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

std::string EscapeForMarkup(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            result += "&quot;";
        } else if (c == '&') {
            result += "&amp;";
        } else if (c == '<') {
            result += "&lt;";
        } else if (c == '>') {
            result += "&gt;";
        } else if (c == '\xC3' && i + 1 < text.size() && text[i + 1] == '\xBF') {
            ++i; // U+00FF
        } else {
            result += c;
        }
    }
    return result;
}

// A key that is set again keeps its first position and takes the new value.
void SetSysInfo(TSmBiosInfo& info, std::string_view key, std::string value) {
    const auto it = std::find_if(info.SysInfos.begin(), info.SysInfos.end(),
                                 [key](const TSmBiosPair& pair) { return pair.Key == key; });
    if (it != info.SysInfos.end()) {
        it->Value = std::move(value);
    } else {
        info.SysInfos.push_back({std::string(key), std::move(value)});
    }
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Finds or appends the bank with this number; the reference is good only until the next append to
// MemoryBanks.
TMemBankInfo& BankNumber(TSmBiosInfo& info, int number) {
    const auto it =
        std::find_if(info.MemoryBanks.begin(), info.MemoryBanks.end(),
                     [number](const TMemBankInfo& bank) { return bank.BankNo == number; });
    if (it != info.MemoryBanks.end()) {
        return *it;
    }
    info.MemoryBanks.push_back({});
    info.MemoryBanks.back().BankNo = number;
    return info.MemoryBanks.back();
}

// Sums and counters that last for one walk.
struct TWalk {
    int Processors = 0;
    int Modules = 0;
    int Devices = 0;
    std::uint64_t ModuleKb = 0;
    std::uint64_t DeviceKb = 0;
};

void ReadBios(const TStructure& s, TSmBiosInfo& info) {
    // Only the first BIOS structure that has strings is kept.
    if (!info.Bios.empty() || !s.HasStrings()) {
        return;
    }
    TBiosInfo bios;
    bios.Vendor = s.Str(4);
    bios.Version = s.Str(5);
    // The byte at 9 counts 64 KiB blocks less one: 0x0F gives 16 × 65536 = 1 048 576 bytes.
    bios.RomSize = (s.Byte(9) + 1) * 65536;
    const auto low = s.Byte(10);
    // When bit 3 of the byte at 10 is set, the three flags stay false.
    if ((low & 0x08) == 0) {
        bios.PCI_Bus = (low & 0x80) != 0;
        bios.ISA_Bus = (low & 0x10) != 0;
        bios.Socketed = (s.Byte(12) & 0x02) != 0;
    }
    info.Bios.push_back(std::move(bios));
}

void ReadSystem(const TStructure& s, TSmBiosInfo& info) {
    if (s.Length() <= 7) {
        return;
    }
    std::string uuid;
    // The 16 bytes at 8..23 become 32 uppercase hex digits in stored order, with no dashes; bytes
    // past a short structure's length read as 00.
    for (std::size_t i = 8; i < 24; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", s.Byte(i));
        uuid += hex;
    }
    SetSysInfo(info, "uuid", uuid);
    if (auto text = s.Str(4); !text.empty() && !Contains(text, "system")) {
        SetSysInfo(info, "manufacturer", std::move(text));
    }
    if (auto text = s.Str(5); !text.empty() && !Contains(text, "??")) {
        SetSysInfo(info, "product", std::move(text));
    }
    if (auto text = s.Str(6); !text.empty()) {
        SetSysInfo(info, "version", std::move(text));
    }
    // Serials holding any of these pieces are left out, including any serial with "000" anywhere
    // in it.
    if (auto text = s.Str(7); !text.empty() && !Contains(text, "To Be") &&
                              !Contains(text, "Unknown") && !Contains(text, "xxx") &&
                              !Contains(text, "000")) {
        SetSysInfo(info, "serial", std::move(text));
    }
}

void ReadBoard(const TStructure& s, TSmBiosInfo& info) {
    const std::pair<std::string_view, std::size_t> fields[] = {
        {"basemanufacturer", 4}, {"baseproduct", 5}, {"baseversion", 6}, {"baseserial", 7}};
    for (const auto& [key, offset] : fields) {
        if (auto text = s.Str(offset); !text.empty()) {
            SetSysInfo(info, key, std::move(text));
        }
    }
}

void ReadChassis(const TStructure& s, TSmBiosInfo& info) {
    TChassisInfo chassis;
    chassis.Manufacturer = s.Str(4);
    chassis.ChassisType = s.Byte(5);
    chassis.Version = s.Str(6);
    chassis.Serial = s.Str(7);
    chassis.AssetTag = s.Str(8);
    info.Chassis.push_back(std::move(chassis));
}

void ReadProcessor(const TStructure& s, TSmBiosInfo& info, TWalk& walk) {
    // Only the first processor sets the maximum speed. Each processor adds its manufacturer
    // (string at 7), version (string at 16) and current speed (word at 22).
    if (++walk.Processors == 1) {
        info.Processors.MaxSupportedCPU = s.Word(20);
    }
    info.Processors.CPUs.push_back({s.Str(7), s.Str(16), s.Word(22)});
}

void ReadMemoryModule(const TStructure& s, TSmBiosInfo& info, TWalk& walk) {
    const int number = ++walk.Modules;
    const auto size = s.Byte(9);
    std::uint64_t sizeMb = 0;
    // When the low seven bits are 1..124, the size is 2^n MB, with n taken from the low five bits:
    // 0x8A gives 1 << 10 = 1024 MB. Values 0 and 125..127 add no size.
    if ((size & 127) >= 1 && (size & 127) <= 124) {
        sizeMb = std::uint64_t{1} << (size & 31);
        walk.ModuleKb += sizeMb * 1024;
    }
    const bool known =
        std::any_of(info.MemoryBanks.begin(), info.MemoryBanks.end(),
                    [number](const TMemBankInfo& bank) { return bank.BankNo == number; });
    // A bank already filled by an earlier memory-device structure keeps its size, while a later
    // memory device overwrites what this sets.
    if (!known) {
        BankNumber(info, number).BankSize =
            static_cast<int>(std::min<std::uint64_t>(sizeMb, INT32_MAX));
    }
}

// 0xFFFF is an unknown size and 0x7FFF hands over to the 32-bit extended size (in MB) at 0x1C.
std::uint64_t MemoryDeviceKb(const TStructure& s) {
    const auto value = s.Word(12);
    if (value == 0xFFFF) {
        return 0;
    }
    if (value == 0x7FFF) {
        return static_cast<std::uint64_t>(s.DWord(28) & 0x7FFFFFFF) * 1024;
    }
    // When bit 15 is set, the low 15 bits are KB: 0x8200 gives 512 KB. Otherwise the value is MB:
    // 0x2000 gives 8 388 608 KB.
    if ((value & 0x8000) != 0) {
        return value & 0x7FFF;
    }
    return static_cast<std::uint64_t>(value) * 1024;
}

void ReadMemoryDevice(const TStructure& s, TSmBiosInfo& info, TWalk& walk) {
    const int number = ++walk.Devices;
    const auto sizeKb = MemoryDeviceKb(s);
    walk.DeviceKb += sizeKb;
    auto& bank = BankNumber(info, number);
    // Sizes are whole MB, truncated, so a 512 KB device shows 0.
    bank.BankSize = static_cast<int>(std::min<std::uint64_t>(sizeKb / 1024, INT32_MAX));
    bank.Locator = s.Str(16);
    bank.Vendor = s.Str(23);
    bank.Serial = s.Str(24);
    bank.Model = s.Str(26);
    bank.Speed = s.Word(21);
    bank.FormFactor = s.Byte(14);
    bank.MemType = s.Byte(18);
}

void ReadPort(const TStructure& s, TSmBiosInfo& info) {
    // Connector and port type come from the name tables; the port name is string 6.
    info.Ports.push_back({std::string(SmBiosConnectorName(s.Byte(7))), s.Str(6),
                          std::string(SmBiosPortTypeName(s.Byte(8)))});
}

void ReadOnboardDevices(const TStructure& s, TSmBiosInfo& info) {
    const auto length = static_cast<int>(s.Length());
    // Pairs of a type byte and a string number follow offset 4, so length 10 gives three devices.
    // Signed arithmetic makes any length below 6 give none.
    for (int i = 0; i < (length - 4) / 2; ++i) {
        const auto offset = static_cast<std::size_t>(4 + 2 * i);
        const auto type = s.Byte(offset);
        TOnboardDeviceInfo device;
        switch (type & 127) {
        case 3:
            device.DeviceType = "VGA";
            break;
        case 5:
            device.DeviceType = "NET";
            break;
        case 7:
            device.DeviceType = "SND";
            break;
        default:
            device.DeviceType = std::to_string(type & 127);
        }
        device.Description = s.Str(offset + 1);
        // Bit 7 is the enabled flag; the low seven bits, masked above, are the type.
        device.Enabled = (type & 0x80) != 0;
        info.OnboardDevices.push_back(std::move(device));
    }
}

void ReadOemStrings(const TStructure& s, const std::vector<std::string>& strings,
                    TSmBiosInfo& info) {
    for (int i = 1; i <= s.Byte(4); ++i) {
        info.OemStrings.push_back(GetSmBiosString(strings, i));
    }
}

// 0x80000000 hands over to the 64-bit extended capacity (in bytes) at 0x0F.
void ReadMemoryArray(const TStructure& s, TSmBiosInfo& info) {
    const auto capacityKb = s.DWord(7);
    // Capacities of all arrays add up: 0x01000000 KB gives 16 384 MB. The extended value is in
    // bytes and is divided by 1 MiB.
    info.Memory.MaxMem +=
        capacityKb == 0x80000000u ? s.QWord(15) / (1024 * 1024) : capacityKb / 1024;
    info.Memory.NumSlots += s.Word(13);
}

// The formatted-area sizes the readers look at, by structure type.
std::size_t BufferSize(int type) {
    // Each size covers at least the furthest byte its reader looks at. Type 17's 32 covers the
    // DWord at 28..31, and type 16's 23 covers the QWord at 15..22. Other types get 0 and read
    // only zeros.
    switch (type) {
    case 0:
        return 84;
    case 1:
        return 27;
    case 2:
        return 8;
    case 3:
        return 17;
    case 4:
        return 35;
    case 6:
        return 12;
    case 8:
        return 9;
    case 10:
        return 202;
    case 11:
        return 104;
    case 16:
        return 23;
    case 17:
        return 32;
    default:
        return 0;
    }
}

// Kilobytes to megabytes, to the nearest whole number with halves to even.
std::uint64_t KbToMbHalfEven(std::uint64_t kb) {
    const auto whole = kb / 1024;
    const auto rest = kb % 1024;
    // 1536 KB gives 2 and 2560 KB gives 2, since halves go to the even neighbour.
    if (rest > 512 || (rest == 512 && whole % 2 == 1)) {
        return whole + 1;
    }
    return whole;
}

} // namespace

void ClearSmBiosInfo(TSmBiosInfo& info) {
    info = TSmBiosInfo{};
}

std::string GetSmBiosString(const std::vector<std::string>& strings, int n) {
    if (n == 0) {
        return {};
    }
    if (n < 0 || n > static_cast<int>(strings.size())) {
        return "??";
    }
    const auto& raw = strings[static_cast<std::size_t>(n - 1)];
    // Strings are stored raw and converted on each call.
    return EscapeForMarkup(IsUtf8(raw) ? raw : Latin1ToUtf8(raw));
}

std::string SmBiosValue(const TSmBiosInfo& info, std::string_view key) {
    for (const auto& pair : info.SysInfos) {
        if (pair.Key == key) {
            return pair.Value;
        }
    }
    return {};
}

bool IsLaptopChassisType(int type) {
    return type == 9 || type == 10 || type == 11 || type == 14;
}

void ParseSmBiosTable(std::span<const std::uint8_t> data, TSmBiosInfo& info) {
    ClearSmBiosInfo(info);
    // A leading 0x55, 0xAA in data of at least 16 bytes marks a 16-byte header before the first
    // structure.
    std::size_t start = data.size() >= 16 && data[0] == 0x55 && data[1] == 0xAA ? 16 : 0;
    TWalk walk;
    std::vector<std::string> strings;
    for (int count = 0; count < kMaxStructures && start < data.size(); ++count) {
        const int type = data[start];
        // The end-of-table structure closes the table: what may follow it is padding or stale
        // leftovers, not structures of this system.
        if (type == kEndOfTable) {
            break;
        }
        // A type byte at the very last position gets length 0, so its strings are read from its
        // own start.
        const std::size_t length = start + 1 < data.size() ? data[start + 1] : 0;
        // The strings are read before the TStructure is built because it refers to them, and the
        // returned start of the next structure is applied after the reader runs.
        const auto next = ReadStrings(data, start + length, strings);
        const TStructure s(data, start, length, BufferSize(type), strings);
        switch (type) {
        case 0:
            ReadBios(s, info);
            break;
        case 1:
            ReadSystem(s, info);
            break;
        case 2:
            ReadBoard(s, info);
            break;
        case 3:
            ReadChassis(s, info);
            break;
        case 4:
            ReadProcessor(s, info, walk);
            break;
        case 6:
            ReadMemoryModule(s, info, walk);
            break;
        case 8:
            ReadPort(s, info);
            break;
        case 10:
            ReadOnboardDevices(s, info);
            break;
        case 11:
            ReadOemStrings(s, strings, info);
            break;
        case 16:
            ReadMemoryArray(s, info);
            break;
        case 17:
            ReadMemoryDevice(s, info, walk);
            break;
        default:
            break;
        }
        start = next;
    }
    // Memory-device sizes take precedence; module sizes count only when no device reported a size.
    info.Memory.TotalMem = KbToMbHalfEven(walk.DeviceKb != 0 ? walk.DeviceKb : walk.ModuleKb);
}

} // namespace korvane
