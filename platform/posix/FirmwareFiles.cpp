/*
 * Reads the Linux firmware tables from files under a root folder: the raw DMI table as bytes, or
 * each field file of the kernel's identification folder by its name, together with the first
 * processor model line from cpuinfo. Every read is capped, so a huge file cannot fill memory.
 */
#include "platform/posix/FirmwareFiles.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace korvane::platform {

namespace {

// The kernel's table is a few kilobytes; anything far larger is not a table.
constexpr std::streamsize kMaxTableSize = 1 << 20;

// Reads at most one byte more than the limit, so a result longer than kMaxTableSize tells the
// caller the file was too large. A file that cannot be opened gives an empty string.
std::string ReadSmall(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(kMaxTableSize) + 1, '\0');
    stream.read(text.data(), kMaxTableSize + 1);
    text.resize(static_cast<std::size_t>(stream.gcount()));
    return text;
}

std::string FirstProcessorModel(const fs::path& root) {
    std::istringstream lines(ReadSmall(root / "proc/cpuinfo"));
    // Only the first "model name" line counts. On systems with many cores each core repeats it.
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("model name")) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                // Keeps everything after the colon, the blank after it included.
                return line.substr(colon + 1);
            }
        }
    }
    return {};
}

} // namespace

TFirmwareTables ReadFirmwareTableFile(const fs::path& root) {
    TFirmwareTables tables;
    const auto table = ReadSmall(root / "sys/firmware/dmi/tables/DMI");
    // A file one byte over the limit was cut short, so it is dropped rather than kept in part.
    if (table.size() <= static_cast<std::size_t>(kMaxTableSize)) {
        tables.RawTable.assign(table.begin(), table.end());
    }
    return tables;
}

TFirmwareTables ReadFirmwareIdFields(const fs::path& root) {
    TFirmwareTables tables;
    std::error_code error;
    // A folder that cannot be listed sets error and gives no fields.
    for (const auto& entry : fs::directory_iterator(root / "sys/class/dmi/id", error)) {
        if (entry.is_regular_file(error)) {
            tables.IdFields.emplace(entry.path().filename().string(), ReadSmall(entry.path()));
        }
    }
    tables.ProcessorModel = FirstProcessorModel(root);
    return tables;
}

} // namespace korvane::platform
