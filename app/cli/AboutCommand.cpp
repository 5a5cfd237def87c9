/*
 * Implements the about command, which takes no arguments, then prints one labelled fact per line
 * through a TCommandOutput, so a failed write turns into exit code 1 at Finish. Labels are padded
 * to a common width so the values line up in one column.
 */
#include "app/cli/AboutCommand.h"

#include "app/LanguagesFolder.h"
#include "app/cli/CommandOutput.h"
#include "base/DateTime.h"
#include "base/TextEncoding.h"
#include "common/CommonUtils.h"
#include "common/LanguageController.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace korvane::cli {

namespace {

constexpr std::size_t kLabelWidth = 17;
constexpr int kExitUsage = 2;

void WriteLine(TCommandOutput& out, std::string label, const std::string& value) {
    // Pads a short label with spaces to 17 characters; a longer label is kept whole. "Languages
    // folder:" is exactly 17 characters, and the space added after every label makes each value
    // start at column 19.
    label.resize(std::max(label.size(), kLabelWidth), ' ');
    out.Write(label + ' ' + value + '\n');
}

// The display names of the languages in folder, English (built in) first.
std::string LanguageNamesIn(const std::filesystem::path& folder) {
    // A fresh controller pointed at the same folder as the translation folder line, so the listed
    // names match what that folder offers.
    TLanguageController languages;
    languages.SetLanguagesPath(folder);
    std::string names;
    for (const auto& [code, name] : languages.SupportedLanguages()) {
        // Joins the names with ", ", with nothing before the first; an empty list gives an empty
        // value.
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

} // namespace

int RunAboutCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    if (!args.empty()) {
        PrintUsage(err, kAboutUsage);
        return kExitUsage;
    }
    TCommandOutput output(out);
    WriteLine(output, "Version:", GetProgramFileVersion());
    WriteLine(output, "Release date:", FormatDate(GetReleaseDate()));
    WriteLine(output, "Web site:", GetWebSiteUrl());
    WriteLine(output, "System:", GetOSVersionText());
    WriteLine(output, "Administrator:", IsUserAdmin() ? "yes" : "no");
    WriteLine(output, "Program folder:", PathToUtf8(GetProgramFolder()));
    const auto languagesFolder = ProgramLanguagesFolder();
    WriteLine(output, "Languages folder:", PathToUtf8(languagesFolder));
    WriteLine(output, "Languages:", LanguageNamesIn(languagesFolder));
    WriteLine(output, "Settings folder:", PathToUtf8(GetUserAppDataFolder("KorvaneApp")));
    WriteLine(output, "Log folder:", PathToUtf8(GetLogsFolder("Korvane")));
    return output.Finish(err, 0);
}

} // namespace korvane::cli
