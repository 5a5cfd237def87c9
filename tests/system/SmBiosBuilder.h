/*
 * Builds SMBIOS byte tables for tests. Each TSmBiosStructure holds a formatted area, zeroed except
 * for its first two bytes (type and length), plus a list of strings, and every setter returns
 * *this so calls can be chained. SmBiosTable appends the structures in list order. AppendTo can
 * also be called directly to build tables longer than an initializer list allows, such as a
 * thousand structures in a row.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace korvane::testing {

// One SMBIOS structure for test tables: formatted area set by offset, strings numbered in the
// order they are added.
class TSmBiosStructure {
public:
    // The formatted area has exactly length bytes, so every setter's offset must be below length
    // or at() throws. Length must be at least 2 to hold the type and length bytes.
    TSmBiosStructure(std::uint8_t type, std::uint8_t length) : FFormatted(length, 0) {
        FFormatted[0] = type;
        FFormatted[1] = length;
    }
    TSmBiosStructure& Byte(std::size_t offset, std::uint8_t value) {
        FFormatted.at(offset) = value;
        return *this;
    }
    // Little-endian: Word(12, 0x2000) writes 0x00 at offset 12 and 0x20 at offset 13.
    TSmBiosStructure& Word(std::size_t offset, std::uint16_t value) {
        Byte(offset, static_cast<std::uint8_t>(value & 0xFF));
        return Byte(offset + 1, static_cast<std::uint8_t>(value >> 8));
    }
    TSmBiosStructure& DWord(std::size_t offset, std::uint32_t value) {
        Word(offset, static_cast<std::uint16_t>(value & 0xFFFF));
        return Word(offset + 2, static_cast<std::uint16_t>(value >> 16));
    }
    // Strings are numbered from 1 in the order they are added, whether by Str or ExtraString. For
    // example, the third added string writes 3 at its offset.
    TSmBiosStructure& Str(std::size_t offset, std::string text) {
        FStrings.push_back(std::move(text));
        return Byte(offset, static_cast<std::uint8_t>(FStrings.size()));
    }
    // A string of the set that no field refers to.
    TSmBiosStructure& ExtraString(std::string text) {
        FStrings.push_back(std::move(text));
        return *this;
    }

    // Each string ends in a zero and the set ends with one more. Strings "A" and "B" end the
    // structure with 'A',0,'B',0,0. A structure with no strings still ends in two zeros.
    void AppendTo(std::vector<std::uint8_t>& table) const {
        table.insert(table.end(), FFormatted.begin(), FFormatted.end());
        for (const auto& text : FStrings) {
            table.insert(table.end(), text.begin(), text.end());
            table.push_back(0);
        }
        if (FStrings.empty()) {
            table.push_back(0);
        }
        table.push_back(0);
    }

private:
    std::vector<std::uint8_t> FFormatted;
    std::vector<std::string> FStrings;
};

inline std::vector<std::uint8_t> SmBiosTable(std::initializer_list<TSmBiosStructure> structures) {
    std::vector<std::uint8_t> table;
    for (const auto& structure : structures) {
        structure.AppendTo(table);
    }
    return table;
}

} // namespace korvane::testing
