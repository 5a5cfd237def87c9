/*
 * Maps the type values of an SMBIOS port connector structure to display names through two fixed
 * tables indexed by the raw value. A connector type outside its table reads as "other". A port
 * type outside its table reads as that table's last entry.
 */
#include "system/SmBiosNames.h"

#include <array>

namespace korvane {

namespace {

// Types 0 to 33 follow the SMBIOS reference; 34 to 38 hold the PC-98 names by raw value.
constexpr std::array<std::string_view, 39> kConnectorNames{
    "",
    "Centronics",
    "Mini Centronics",
    "Proprietary",
    "DB-25 pin male",
    "DB-25 pin female",
    "DB-15 pin male",
    "DB-15 pin female",
    "DB-9 pin male",
    "DB-9 pin female",
    "RJ-11",
    "RJ-45",
    "50 Pin MiniSCSI",
    "Mini-DIN",
    "Micro-DIN",
    "PS/2",
    "Infrared",
    "HP-HIL",
    "Access Bus (USB)",
    "SSA SCSI",
    "Circular DIN-8 male",
    "Circular DIN-8 female",
    "On Board IDE",
    "On Board Floppy",
    "9 Pin Dual Inline (pin 10 cut)",
    "25 Pin Dual Inline (pin 26 cut)",
    "50 Pin Dual Inline",
    "68 Pin Dual Inline",
    "On Board Sound Input from CD-ROM",
    "Mini-Centronics Type-14",
    "Mini-Centronics Type-26",
    "Mini-jack (headphones)",
    "BNC",
    "1394",
    "PC-98",
    "PC-98Hireso",
    "PC-H98",
    "PC-98Note",
    "PC-98Full",
};

// Indexed by port type value. The last entry, 34, also stands for every out-of-range value, so it
// must stay last if entries are added.
constexpr std::array<std::string_view, 35> kPortTypeNames{
    "",
    "Parallel Port XT/AT Compatible",
    "Parallel Port PS/2",
    "Parallel Port ECP",
    "Parallel Port EPP",
    "Parallel Port ECP/EPP",
    "Serial Port XT/AT Compatible",
    "Serial Port 16450 Compatible",
    "Serial Port 16550 Compatible",
    "Serial Port 16550A Compatible",
    "SCSI Port",
    "MIDI Port",
    "Joy Stick Port",
    "Keyboard Port",
    "Mouse Port",
    "SSA SCSI",
    "USB",
    "FireWire (IEEE P1394)",
    "PCMCIA Type I",
    "PCMCIA Type II",
    "PCMCIA Type III",
    "Cardbus",
    "Access Bus Port",
    "SCSI II",
    "SCSI Wide",
    "PC-98",
    "PC-98-Hireso",
    "PC-H98",
    "Video Port",
    "Audio Port",
    "Modem Port",
    "Network Port",
    "8251 Compatible",
    "8251 FIFO Compatible",
    "Other",
};

} // namespace

std::string_view SmBiosConnectorName(int type) {
    // Negative values and values from 39 on give "other". Type 0 gives the table's empty first
    // entry, so a caller gets an empty name rather than "other".
    if (type < 0 || type >= static_cast<int>(kConnectorNames.size())) {
        return "other";
    }
    return kConnectorNames[static_cast<std::size_t>(type)];
}

std::string_view SmBiosPortTypeName(int type) {
    // Out-of-range values, negative ones included, are clamped to the last index. For example, 200
    // and -1 both give "Other", while 16 gives "USB".
    const auto last = static_cast<int>(kPortTypeNames.size()) - 1;
    return kPortTypeNames[static_cast<std::size_t>(type < 0 || type > last ? last : type)];
}

} // namespace korvane
