/*
 * Builds a drive's model text from the vendor and product strings a disk reports. Each string is
 * trimmed at both ends and the two are joined; NormalizeDriveModel then tidies underscores,
 * hyphens and blanks through repeated whole-text substitutions by ReplaceAll.
 */
#include "system/DriveModel.h"

namespace korvane {

namespace {

// Replaces non-overlapping occurrences left to right, resuming after each replacement, so inserted
// text is never searched again: "a--b" with "-" to " - " gives "a -  - b".
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (auto found = text.find(what); found != std::string::npos; found = text.find(what, start)) {
        result.append(text, start, found - start);
        result.append(with);
        start = found + what.size();
    }
    result.append(text, start, std::string::npos);
    text = std::move(result);
}

} // namespace

std::string_view TrimControlAndBlanks(std::string_view text) {
    const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string NormalizeDriveModel(std::string_view model) {
    std::string text(model);
    ReplaceAll(text, "_", " ");
    ReplaceAll(text, "-", " - ");
    // Repeats until a pass leaves the length unchanged, because one pass only halves a run: four
    // blanks become two, then one.
    for (auto length = std::string::npos; length != text.size();) {
        length = text.size();
        ReplaceAll(text, "  ", " ");
    }
    ReplaceAll(text, " - ", "-");
    return text;
}

std::string JoinVendorProduct(std::string_view vendor, std::string_view product) {
    std::string model(TrimControlAndBlanks(vendor));
    model += TrimControlAndBlanks(product);
    return model;
}

} // namespace korvane
