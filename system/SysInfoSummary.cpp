/*
 * Reads the firmware record from the platform's sources and turns it into the drives page's
 * summary. The title is the computer name, then the shortened board maker and the board product.
 * The remaining lines hold the operating system, the processor and the memory. Board makers are
 * shortened by a fixed list of text replacements, with blanks trimmed after each.
 */
#include "system/SysInfoSummary.h"

#include "platform/FirmwareTables.h"
#include "system/SmBiosTables.h"

#include <array>
#include <utility>

namespace korvane {

namespace {

// Applied in this order, each to every occurrence. "ASUSTeK COMPUTER INC." first loses " INC." and
// then becomes "ASUS". "HP HP" catches a maker whose two parts each became "HP".
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kMakerReplacements{{
    {" PC ", " "},
    {" inc.", ""},
    {" Inc.", ""},
    {" INC.", ""},
    {"ASUSTeK Computer", "ASUS"},
    {"ASUSTeK COMPUTER", "ASUS"},
    {"HP Compaq", "Compaq"},
    {"Hewlett-Packard", "HP"},
    {"Hewlett Packard", "HP"},
    {"HEWLETT PACKARD", "HP"},
    {"HP HP", "HP"},
}};

// Trims spaces only, not tabs. A text of nothing but spaces gives an empty string.
std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again.
    for (auto at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

} // namespace

TSysInfoReading ReadSysInfo() {
    // The first source with a valid record wins. When none has one, the reading holds a default
    // record and an empty Source.
    for (const auto& source : platform::FirmwareSources()) {
        auto info = SmBiosInfoFromTables(source.Read());
        if (info.Valid) {
            return {std::move(info), std::string(source.Name)};
        }
    }
    return {};
}

std::string ShortBoardMaker(std::string maker) {
    for (const auto& [what, with] : kMakerReplacements) {
        ReplaceAll(maker, what, with);
        maker = TrimBlanks(maker);
    }
    // These checks run after the list. A maker ending in " PC" loses it here, while " PC " inside
    // a name already became one blank.
    if (maker.ends_with(" PC")) {
        maker.resize(maker.size() - 3);
    }
    if (maker.ends_with(" INC")) {
        maker.resize(maker.size() - 4);
    }
    return maker;
}

std::string TSysInfoSummary::SummaryText() const {
    std::string text = OsLine;
    // Processor and memory lines are each added after CR LF, and only when they hold text.
    for (const auto* line : {&Processor, &MemoryLine}) {
        if (!line->empty()) {
            text += "\r\n" + *line;
        }
    }
    return text;
}

TSysInfoSummary BuildSysInfoSummary(const TSmBiosInfo& info, const std::string& computerName,
                                    const std::string& osLine, std::string_view expandableTo) {
    TSysInfoSummary summary;
    summary.Title = computerName;
    // Only the first basemanufacturer pair is used. The product is then joined with a blank, or
    // with none while the title is still empty.
    for (const auto& pair : info.SysInfos) {
        if (pair.Key == "basemanufacturer") {
            summary.Title += "\r\n" + ShortBoardMaker(pair.Value);
            break;
        }
    }
    for (const auto& pair : info.SysInfos) {
        if (pair.Key == "baseproduct") {
            if (!summary.Title.empty()) {
                summary.Title += " ";
            }
            summary.Title += pair.Value;
            break;
        }
    }
    summary.OsLine = osLine;
    for (const auto& cpu : info.Processors.CPUs) {
        if (!cpu.Model.empty()) {
            summary.Processor = cpu.Model;
            break;
        }
    }
    if (info.Memory.TotalMem != 0) {
        // Example: a total of 8192 and a maximum of 32768 give "8192 MB RAM", the expandable-to
        // text, then "32768 MB". A zero total leaves the line empty.
        summary.MemoryLine = std::to_string(info.Memory.TotalMem) + " MB RAM";
        if (info.Memory.TotalMem < info.Memory.MaxMem) {
            summary.MemoryLine +=
                " " + std::string(expandableTo) + " " + std::to_string(info.Memory.MaxMem) + " MB";
        }
    }
    return summary;
}

} // namespace korvane
