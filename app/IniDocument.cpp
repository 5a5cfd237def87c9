/*
 * Parses an INI text into an ordered list of sections, each an ordered list of lines, and writes
 * it back. A line with "=" holds a name and a value. Any other line keeps its text as a name
 * without a value, so it survives a rewrite. Lookups walk the sections and lines in order and
 * compare names without regard to ASCII case, so the first match wins.
 */
#include "app/IniDocument.h"

#include "common/TextDecoding.h"

#include <algorithm>

namespace korvane {

namespace {

// Bytes 0 to 32 count as blank, tab and CR included; bytes of UTF-8 multibyte sequences are above
// 127 and are kept.
bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view Trim(std::string_view text) {
    return TrimRight(TrimLeft(text));
}

// Only A to Z are folded, so non-ASCII names compare byte for byte: "Folder1" matches "FOLDER1"
// but not "Folder01".
bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

TIniDocument TIniDocument::Parse(std::string_view text) {
    TIniDocument document;
    TSection* current = nullptr;
    bool ignoring = false;
    for (const auto& rawLine : SplitTextLines(text)) {
        const auto line = Trim(rawLine);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const auto name = Trim(line.substr(1, line.size() - 2));
            // A repeated section is skipped with all its lines up to the next header, so its first
            // occurrence wins and a rewrite drops the repeat.
            ignoring = document.FindSection(name) != nullptr;
            if (!ignoring) {
                document.FSections.push_back(TSection{std::string(name), {}});
                // The pointer into FSections stays valid because the vector only grows at the next
                // header, where the pointer is set again or left unused while ignoring.
                current = &document.FSections.back();
            }
            continue;
        }
        // Lines before the first header have no section to go into and are dropped.
        if (ignoring || current == nullptr) {
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            current->Lines.push_back(TLine{std::string(line), std::nullopt});
        } else {
            // The whole line was already trimmed, so only the inner sides need trimming: "a = b"
            // gives name "a" and value "b". Only the first "=" splits, so "k=x=y" has the value
            // "x=y".
            current->Lines.push_back(TLine{std::string(TrimRight(line.substr(0, equals))),
                                           std::string(TrimLeft(line.substr(equals + 1)))});
        }
    }
    return document;
}

TIniDocument::TSection* TIniDocument::FindSection(std::string_view name) {
    const auto it = std::find_if(FSections.begin(), FSections.end(), [&](const TSection& section) {
        return SameName(section.Name, name);
    });
    return it == FSections.end() ? nullptr : &*it;
}

const TIniDocument::TSection* TIniDocument::FindSection(std::string_view name) const {
    // The non-const overload only reads, so reusing it leaves the document unchanged.
    return const_cast<TIniDocument*>(this)->FindSection(name);
}

std::optional<std::string> TIniDocument::Value(std::string_view section,
                                               std::string_view key) const {
    const auto* found = FindSection(section);
    if (found == nullptr) {
        return std::nullopt;
    }
    for (const auto& line : found->Lines) {
        if (line.Value && SameName(line.Name, key)) {
            return line.Value;
        }
    }
    return std::nullopt;
}

void TIniDocument::SetValue(std::string_view section, std::string_view key,
                            std::string_view value) {
    auto* found = FindSection(section);
    if (found == nullptr) {
        FSections.push_back(TSection{std::string(section), {}});
        found = &FSections.back();
    }
    for (auto& line : found->Lines) {
        if (line.Value && SameName(line.Name, key)) {
            // The stored spelling gives way to the caller's, so a hand-edited "LANGUAGE" is
            // written back as "Language".
            line.Name = key;
            line.Value = value;
            return;
        }
    }
    found->Lines.push_back(TLine{std::string(key), std::string(value)});
}

void TIniDocument::ClearSection(std::string_view section) {
    if (auto* found = FindSection(section)) {
        found->Lines.clear();
    }
}

std::string TIniDocument::ToText() const {
    std::string text;
    for (const auto& section : FSections) {
        text += "[" + section.Name + "]\r\n";
        for (const auto& line : section.Lines) {
            text += line.Name;
            if (line.Value) {
                text += "=" + *line.Value;
            }
            text += "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

} // namespace korvane
