/*
 * Turns the model's current folder into plain text: a heading with the folder label and its size,
 * then three aligned tables for the slices, for the subfolders folded into the remainder, and for
 * the largest files. Each table goes through AppendLines, which measures all rows before writing
 * any, so names line up on the left and sizes on the right.
 */
#include "scan/LevelReport.h"

#include "base/FormatSize.h"

#include <algorithm>
#include <cstdio>

namespace korvane {

namespace {

// Label of the slice with an empty key, the remainder entry that ExtractTopValues adds after the
// folders.
constexpr std::string_view kSmallerObjects = "Smaller objects...";
// The model keeps its files sorted largest first, so the first five listed are the biggest.
constexpr std::size_t kReportedFiles = 5;

std::string ColorText(std::uint32_t argb) {
    char text[8];
    // Drops the alpha byte and prints the low 24 bits as six hex digits: 0xFF123456 gives
    // "#123456", seven characters plus the terminator, which fits the buffer of eight.
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(argb & 0xFFFFFF));
    return text;
}

// Code points, so that names with accents line up like plain ones.
std::size_t TextWidth(const std::string& utf8) {
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é" counts
    // once.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A name on one terminal line: control characters would break the listing apart.
std::string Printable(std::string text) {
    // Each replaced byte is one code point and becomes one '?', so the width TextWidth measured
    // still holds.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    return text;
}

struct TLine {
    std::string Name;
    std::string Size;
    std::string Color;
};

void AppendLines(std::string& out, const std::vector<TLine>& lines) {
    std::size_t nameWidth = 0;
    std::size_t sizeWidth = 0;
    for (const auto& line : lines) {
        nameWidth = std::max(nameWidth, TextWidth(line.Name));
        sizeWidth = std::max(sizeWidth, line.Size.size());
    }
    for (const auto& line : lines) {
        out += "  " + line.Color + "  " + Printable(line.Name);
        // Names flush left, sizes flush right: with name widths 5 and 3 and sizes of 4 and 5
        // characters, the first row gets 0 + 2 + 1 = 3 spaces and the second 2 + 2 + 0 = 4.
        out.append(nameWidth - TextWidth(line.Name) + 2 + sizeWidth - line.Size.size(), ' ');
        out += line.Size + "\n";
    }
}

} // namespace

std::string LevelReport(const TResultsModel& model) {
    std::string out = model.FolderLabel();
    if (const auto used = model.UsedSpace()) {
        out += "  " + FormatSize(*used);
    }
    out += "\n";
    if (model.CurrentFolderUnreadable()) {
        out += "  (the folder cannot be read any more)\n";
    }

    std::vector<TLine> slices;
    const auto& level = model.CurrentLevel();
    for (std::size_t i = 0; i < level.size(); ++i) {
        const auto& entry = level[i];
        // AssignColors fills LevelColors with one entry per level entry, in the same order, so
        // index i gives this slice's colour.
        slices.push_back({entry.Key.empty() ? std::string(kSmallerObjects)
                                            : TResultsModel::SliceLabel(entry.Key),
                          FormatSize(entry.Value), ColorText(model.LevelColors()[i])});
    }
    out += "Slices:\n";
    AppendLines(out, slices);

    const auto& subfolders = model.Subfolders();
    // Subfolders past the first SlicedFolders got no slice of their own; these are what the
    // remainder slice holds.
    if (subfolders.size() > model.SlicedFolders()) {
        std::vector<TLine> smaller;
        for (auto i = model.SlicedFolders(); i < subfolders.size(); ++i) {
            smaller.push_back({TResultsModel::ItemName(subfolders[i].Key),
                               FormatSize(subfolders[i].Value),
                               ColorText(TResultsModel::SmallerObjectsColor)});
        }
        out += "Smaller folders:\n";
        AppendLines(out, smaller);
    }

    std::vector<TLine> files;
    const auto& allFiles = model.Files();
    for (std::size_t i = 0; i < std::min(allFiles.size(), kReportedFiles); ++i) {
        files.push_back({TResultsModel::ItemName(allFiles[i].Key), FormatSize(allFiles[i].Value),
                         ColorText(TResultsModel::FileColor)});
    }
    out += "Biggest files:\n";
    AppendLines(out, files);
    return out;
}

} // namespace korvane
