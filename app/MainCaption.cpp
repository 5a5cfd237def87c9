/*
 * Builds the main window's caption from a version and an operating-system text. The build number
 * parsed out of the text decides whether Windows 10 wording is renamed to 11.
 */
#include "app/MainCaption.h"

namespace korvane {

namespace {

void ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
    if (const auto at = text.find(from); at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

long long BuildNumberOf(std::string_view osText) {
    constexpr std::string_view kBuild = "Build ";
    const auto at = osText.find(kBuild);
    if (at == std::string_view::npos) {
        return 0;
    }
    long long build = 0;
    for (auto i = at + kBuild.size(); i < osText.size() && osText[i] >= '0' && osText[i] <= '9';
         ++i) {
        // Checked before each new digit, so the value never overflows; a run of about thirteen or
        // more digits gives 0, which leaves the caption unrenamed.
        if (build > 100'000'000'000LL) {
            return 0;
        }
        build = build * 10 + (osText[i] - '0');
    }
    return build;
}

std::string MakeMainCaption(std::string_view version, std::string_view osText) {
    std::string text(osText);
    if (BuildNumberOf(osText) > 21990) {
        ReplaceFirst(text, "Windows 10", "Windows 11");
        // Only the version number "10.x" is renamed; a build number such as 22610.1 stays.
        ReplaceFirst(text, "Version 10.", "Version 11.");
    }
    // Removal leaves the spaces around the word: "Windows 11 Pro Version 23H2" becomes "Windows 11
    // Pro  23H2".
    ReplaceFirst(text, "Version", "");
    ReplaceFirst(text, "OS Build", "Build");
    ReplaceFirst(text, "Edition", "");
    return "Korvane " + std::string(version) + " - " + text;
}

} // namespace korvane
