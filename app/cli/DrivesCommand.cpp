/*
 * Implements the drives and sysinfo commands, each taking either nothing or just --json. The plain
 * forms write text lines; the JSON forms build the text in memory with small helpers that each
 * append a comma, a quoted name and a value. Only Field can leave out the comma, so every object
 * opens with a Field marked first, or with a member written by hand. All output goes through
 * TCommandOutput, so a write error becomes exit code 1.
 */
#include "app/cli/DrivesCommand.h"

#include "app/cli/CommandOutput.h"
#include "app/cli/JsonText.h"
#include "base/FormatSize.h"
#include "base/TextEncoding.h"
#include "common/CommonUtils.h"
#include "platform/ComputerName.h"
#include "system/DriveList.h"
#include "system/DrivesPageRules.h"
#include "system/SysInfoSummary.h"

#include <string>

namespace korvane::cli {

namespace {

constexpr int kExitUsage = 2;

// Answers whether the arguments are empty or just "--json"; sets json.
bool ParseJsonFlag(TCommandArgs args, bool& json) {
    // "--json" together with any other argument, or given twice, makes the parse fail.
    json = args.size() == 1 && args[0] == "--json";
    // json is set before the result is known, so it holds true only when the single argument is
    // --json.
    return args.empty() || json;
}

// first leaves out the leading comma; Number, Flag and Key always write one, so none of them may
// open an object.
void Field(std::string& out, std::string_view name, std::string_view value, bool first = false) {
    if (!first) {
        out += ',';
    }
    AppendJsonString(out, name);
    out += ':';
    AppendJsonString(out, value);
}

void Number(std::string& out, std::string_view name, std::uint64_t value) {
    out += ',';
    AppendJsonString(out, name);
    out += ':' + std::to_string(value);
}

void Flag(std::string& out, std::string_view name, bool value) {
    out += ',';
    AppendJsonString(out, name);
    out += value ? ":true" : ":false";
}

// Writes the name and colon only, leaving the caller to append a nested object, an array or a
// native path.
void Key(std::string& out, std::string_view name) {
    out += ',';
    AppendJsonString(out, name);
    out += ':';
}

// Writes a JSON array of strings; an empty vector gives "[]".
void Strings(std::string& out, const std::vector<std::string>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        AppendJsonString(out, values[i]);
    }
    out += ']';
}

std::string DriveJson(const TDriveInfo& drive) {
    std::string out = "{";
    // Opens the object, so this Field is the one written without a comma.
    Field(out, "caption", drive.Caption, true);
    Field(out, "details", drive.Details);
    Field(out, "model", drive.Model);
    Field(out, "status", drive.Status.Text);
    Number(out, "totalSpace", static_cast<std::uint64_t>(drive.TotalSpace));
    Field(out, "totalText", FormatSize(drive.TotalSpace));
    Number(out, "usedSpace", static_cast<std::uint64_t>(drive.UsedSpace));
    Field(out, "usedText", FormatSize(drive.UsedSpace));
    // The percentage is computed from used and free space, not from the total.
    Number(out, "usedPercent",
           static_cast<std::uint64_t>(UsedPercent(drive.UsedSpace, drive.FreeSpace)));
    Number(out, "freeSpace", static_cast<std::uint64_t>(drive.FreeSpace));
    Field(out, "freeText", FormatSize(drive.FreeSpace));
    Flag(out, "ssd", drive.SSD);
    Key(out, "path");
    // The path is written from its native form rather than converted to UTF-8 first as the text
    // line does.
    AppendJsonNative(out, drive.Path.native());
    return out + "}";
}

std::string DriveLine(const TDriveInfo& drive) {
    std::string line = drive.Caption + "  " + drive.Details;
    if (!drive.Model.empty()) {
        line += " (" + drive.Model + ")";
    }
    // The status is shown only when known; the JSON form writes its text in every case.
    if (drive.Status.Known()) {
        line += "  [" + drive.Status.Text + "]";
    }
    line += "  " + FormatSize(drive.UsedSpace) + " used of " + FormatSize(drive.TotalSpace) + ", " +
            FormatSize(drive.FreeSpace) + " free, " +
            std::to_string(UsedPercent(drive.UsedSpace, drive.FreeSpace)) + "% full";
    return line + "  " + PathToUtf8(drive.Path);
}

std::string SmBiosJson(const TSmBiosInfo& info) {
    // "valid" opens the object by hand, so the helpers' leading commas that follow are correct.
    std::string out = "{\"valid\":";
    out += info.Valid ? "true" : "false";
    Flag(out, "isLaptop", info.IsLaptop);
    Key(out, "processors");
    out +=
        "{\"maxSupportedCPU\":" + std::to_string(info.Processors.MaxSupportedCPU) + ",\"cpus\":[";
    for (std::size_t i = 0; i < info.Processors.CPUs.size(); ++i) {
        const auto& cpu = info.Processors.CPUs[i];
        // Array elements after the first are preceded by a comma; the first field inside each
        // element is written without one.
        out += i != 0 ? ",{" : "{";
        Field(out, "manufacturer", cpu.Manufacturer, true);
        Field(out, "model", cpu.Model);
        Number(out, "speed", static_cast<std::uint64_t>(cpu.Speed));
        out += '}';
    }
    out += "]}";
    Key(out, "memory");
    // The memory totals are written as one hand-built object rather than with the helpers.
    out += "{\"maxMem\":" + std::to_string(info.Memory.MaxMem) +
           ",\"numSlots\":" + std::to_string(info.Memory.NumSlots) +
           ",\"totalMem\":" + std::to_string(info.Memory.TotalMem) + "}";
    Key(out, "bios");
    out += '[';
    for (std::size_t i = 0; i < info.Bios.size(); ++i) {
        const auto& bios = info.Bios[i];
        out += i != 0 ? ",{" : "{";
        Field(out, "vendor", bios.Vendor, true);
        Field(out, "version", bios.Version);
        Number(out, "romSize", static_cast<std::uint64_t>(bios.RomSize));
        Flag(out, "pciBus", bios.PCI_Bus);
        Flag(out, "isaBus", bios.ISA_Bus);
        Flag(out, "socketed", bios.Socketed);
        out += '}';
    }
    out += ']';
    Key(out, "onboardDevices");
    out += '[';
    for (std::size_t i = 0; i < info.OnboardDevices.size(); ++i) {
        const auto& device = info.OnboardDevices[i];
        out += i != 0 ? ",{" : "{";
        Field(out, "description", device.Description, true);
        Field(out, "deviceType", device.DeviceType);
        Flag(out, "enabled", device.Enabled);
        out += '}';
    }
    out += ']';
    Key(out, "chassis");
    out += '[';
    for (std::size_t i = 0; i < info.Chassis.size(); ++i) {
        const auto& chassis = info.Chassis[i];
        out += i != 0 ? ",{" : "{";
        Field(out, "manufacturer", chassis.Manufacturer, true);
        Field(out, "version", chassis.Version);
        Field(out, "serial", chassis.Serial);
        Field(out, "assetTag", chassis.AssetTag);
        Number(out, "chassisType", chassis.ChassisType);
        out += '}';
    }
    out += ']';
    Key(out, "memoryBanks");
    out += '[';
    for (std::size_t i = 0; i < info.MemoryBanks.size(); ++i) {
        const auto& bank = info.MemoryBanks[i];
        out += i != 0 ? ",{" : "{";
        // bankNo is written by hand because Number would put a comma before the object's first
        // member.
        out += "\"bankNo\":" + std::to_string(bank.BankNo);
        Number(out, "bankSize", static_cast<std::uint64_t>(bank.BankSize));
        Number(out, "speed", static_cast<std::uint64_t>(bank.Speed));
        Number(out, "formFactor", static_cast<std::uint64_t>(bank.FormFactor));
        Number(out, "memType", static_cast<std::uint64_t>(bank.MemType));
        Field(out, "locator", bank.Locator);
        Field(out, "vendor", bank.Vendor);
        Field(out, "serial", bank.Serial);
        Field(out, "model", bank.Model);
        out += '}';
    }
    out += ']';
    Key(out, "ports");
    out += '[';
    for (std::size_t i = 0; i < info.Ports.size(); ++i) {
        const auto& port = info.Ports[i];
        out += i != 0 ? ",{" : "{";
        Field(out, "connector", port.Connector, true);
        Field(out, "portName", port.PortName);
        Field(out, "portType", port.PortType);
        out += '}';
    }
    out += ']';
    Key(out, "oemStrings");
    Strings(out, info.OemStrings);
    Key(out, "sysInfos");
    out += '{';
    for (std::size_t i = 0; i < info.SysInfos.size(); ++i) {
        // The entries become one object keyed by each entry's Key; i == 0 keeps the comma off the
        // first, and an empty list gives "{}".
        Field(out, info.SysInfos[i].Key, info.SysInfos[i].Value, i == 0);
    }
    // Closes the sysInfos object and then the SMBIOS object itself.
    return out + "}}";
}

} // namespace

int RunDrivesCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    bool json = false;
    if (!ParseJsonFlag(args, json)) {
        PrintUsage(err, kDrivesUsage);
        return kExitUsage;
    }
    const auto drives = GetDriveList();
    TCommandOutput output(out);
    if (json) {
        std::string text = "[";
        for (std::size_t i = 0; i < drives.size(); ++i) {
            // Each drive object goes on its own line after the opening bracket.
            text += (i != 0 ? ",\n" : "\n") + DriveJson(drives[i]);
        }
        // With no drives the result is "[\n]\n".
        text += "\n]\n";
        output.Write(text);
        return output.Finish(err, 0);
    }
    for (const auto& drive : drives) {
        // Written drive by drive; once a write fails TCommandOutput drops the rest and Finish
        // reports it.
        output.Write(DriveLine(drive) + "\n");
    }
    return output.Finish(err, 0);
}

int RunSysInfoCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    bool json = false;
    if (!ParseJsonFlag(args, json)) {
        PrintUsage(err, kSysInfoUsage);
        return kExitUsage;
    }
    const auto reading = ReadSysInfo();
    const auto summary = BuildSysInfoSummary(reading.Info, platform::GetComputerNameText(),
                                             GetOSVersionText(), "expandable to");
    TCommandOutput output(out);
    if (json) {
        std::string text = "{";
        Field(text, "source", reading.Source, true);
        Field(text, "title", summary.Title);
        Field(text, "os", summary.OsLine);
        Field(text, "processor", summary.Processor);
        Field(text, "memory", summary.MemoryLine);
        Key(text, "smbios");
        // The whole SMBIOS record is nested under "smbios", then the outer object is closed.
        text += SmBiosJson(reading.Info) + "}\n";
        output.Write(text);
        return output.Finish(err, 0);
    }
    // The title is joined to the summary with CRLF, the form the loop below then reduces to a bare
    // line feed.
    auto text = summary.Title + "\r\n" + summary.SummaryText() + "\n";
    // Erasing the '\r' at "at" leaves the '\n' there, so the next search from "at" moves on to the
    // following pair; "a\r\nb\r\n" becomes "a\nb\n".
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    output.Write(text);
    return output.Finish(err, 0);
}

} // namespace korvane::cli
