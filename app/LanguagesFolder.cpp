/*
 * Picks the translation folder for a program folder by probing the file system, preferring the one
 * beside the program.
 */
#include "app/LanguagesFolder.h"

#include "common/CommonUtils.h"

#include <system_error>

namespace korvane {

std::filesystem::path FindLanguagesFolder(const std::filesystem::path& programFolder) {
    const auto beside = programFolder / "Languages";
    // Without a program folder, the relative path is returned and nothing is probed.
    if (programFolder.empty()) {
        return beside;
    }
    const auto shared =
        (programFolder / ".." / "share" / "korvane" / "languages").lexically_normal();
    std::error_code error;
    // A failed probe counts as absent, so the shared folder wins only when it is known to exist
    // and the folder beside is not.
    if (!std::filesystem::is_directory(beside, error) &&
        std::filesystem::is_directory(shared, error)) {
        return shared;
    }
    return beside;
}

std::filesystem::path ProgramLanguagesFolder() {
    return FindLanguagesFolder(GetProgramFolder());
}

} // namespace korvane
