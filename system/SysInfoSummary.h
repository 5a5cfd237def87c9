#pragma once

#include "system/SmBios.h"

#include <string>
#include <string_view>

// The one-line system summary of the drives page: computer name, board maker and model, the
// operating system, the processor and the memory.
namespace korvane {

struct TSysInfoReading {
    TSmBiosInfo Info;
    // The source that gave a valid record; empty when none did.
    std::string Source;
};

// Tries the platform's sources in order and keeps the first valid record. Runs on a background
// thread: it touches no shared state.
TSysInfoReading ReadSysInfo();

// A board maker as shown: common long names shortened ("Hewlett-Packard" -> "HP",
// "ASUSTeK COMPUTER INC." -> "ASUS") and a final " PC" or " INC" dropped.
std::string ShortBoardMaker(std::string maker);

struct TSysInfoSummary {
    std::string Title; // computer name, then a line with board maker and product
    std::string OsLine;
    std::string Processor;  // empty when no processor has a model text
    std::string MemoryLine; // empty when the installed memory is unknown
    // All lines after the title, joined with CR LF.
    std::string SummaryText() const;
};

// expandableTo is the translated "expandable to".
TSysInfoSummary BuildSysInfoSummary(const TSmBiosInfo& info, const std::string& computerName,
                                    const std::string& osLine, std::string_view expandableTo);

} // namespace korvane
