#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// An INI text as the settings file holds it. Parsing trims every line of blanks and control
// characters, drops empty lines, ";" comments and lines before the first section, and ignores a
// repeated section up to the next one. Section and key names compare without regard to case.
// ToText writes each section as its bracketed name, its lines in order and one empty line, every
// line ending with CR LF.
class TIniDocument {
public:
    static TIniDocument Parse(std::string_view text);

    // The value of the first line of the key; a line without "=" does not count as the key.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Replaces the value of an existing key in place; a new key goes to the end of its section,
    // a new section to the end of the document.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    // Empties the section in place, keeping its position; nothing happens when there is none.
    void ClearSection(std::string_view section);

    std::string ToText() const;

private:
    struct TLine {
        std::string Name;
        std::optional<std::string> Value;
    };
    struct TSection {
        std::string Name;
        std::vector<TLine> Lines;
    };

    TSection* FindSection(std::string_view name);
    const TSection* FindSection(std::string_view name) const;

    std::vector<TSection> FSections;
};

} // namespace korvane
