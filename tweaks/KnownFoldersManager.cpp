/*
 * Picks the standard folders the user may relocate from the platform's known-folder records, names
 * them for display, orders them for the page and drives a relocation together with its log line.
 * SelectMovableFolders filters and de-duplicates the records. GetKnownFolders feeds it the live
 * records, the admin flag and the system's resolver for indirect strings. SortKnownFolders
 * reorders the result for showing, and RelocateKnownFolder calls the platform move and turns a
 * failed outcome into text through RedirectFailureText.
 */
#include "tweaks/KnownFoldersManager.h"

#include "base/TextEncoding.h"
#include "common/CommonUtils.h"
#include "common/LanguageController.h"
#include "common/QuietLog.h"

#include <algorithm>
#include <map>

namespace korvane {

namespace {

// Scores from 0 to 4, one point per non-empty field; a record with a localised name and a name but
// no icon or parsing name scores 2.
int FilledNames(const TKnownFolderDef& definition) {
    return static_cast<int>(!definition.LocalizedName.empty()) +
           static_cast<int>(!definition.Icon.empty()) + static_cast<int>(!definition.Name.empty()) +
           static_cast<int>(!definition.ParsingName.empty());
}

std::string DisplayNameOf(const TKnownFolderDef& definition,
                          const std::function<std::string(std::string_view)>& resolveIndirect) {
    // A localised name that resolves to empty falls through to the shell's name, then to the
    // canonical name, which may itself be empty.
    if (!definition.LocalizedName.empty()) {
        auto resolved = resolveIndirect(definition.LocalizedName);
        if (!resolved.empty()) {
            return resolved;
        }
    }
    if (!definition.ShellDisplayName.empty()) {
        return definition.ShellDisplayName;
    }
    return definition.Name;
}

std::u16string PathUnits(const std::filesystem::path& path) {
#ifdef _WIN32
    // On Windows the native string is wide, and each wchar_t is copied as one UTF-16 unit;
    // elsewhere the UTF-8 path is converted.
    return {path.native().begin(), path.native().end()};
#else
    return Utf8ToUtf16(path.native());
#endif
}

} // namespace

std::vector<TKnownFolderInfo>
SelectMovableFolders(const std::vector<TKnownFolderDef>& records, bool admin,
                     const std::function<std::string(std::string_view)>& resolveIndirect) {
    // Keyed by the native path string, so duplicates are found by exact, case-sensitive
    // comparison, and iteration already yields path order.
    std::map<std::filesystem::path::string_type, TKnownFolderInfo> byPath;
    for (const auto& record : records) {
        const bool category = record.Category == platform::kCategoryPerUser ||
                              (record.Category == platform::kCategoryCommon && admin);
        if (!category || (record.Flags & platform::kDefinitionIsStream) != 0 ||
            record.RedirectionCapabilities != platform::kRedirectable || !record.CurrentPath ||
            record.HiddenDirectory) {
            continue;
        }
        TKnownFolderInfo info{record, DisplayNameOf(record, resolveIndirect), *record.CurrentPath};
        if (info.DisplayName.empty()) {
            continue;
        }
        // A copy of the path, taken so the key survives info being moved into the map.
        const auto key = info.CurrentPath.native();
        const auto found = byPath.find(key);
        if (found == byPath.end()) {
            byPath.emplace(key, std::move(info));
        } else if (FilledNames(record) > FilledNames(found->second.Definition)) {
            found->second = std::move(info);
        }
    }
    std::vector<TKnownFolderInfo> result;
    result.reserve(byPath.size());
    // The map is local, so its entries are moved out rather than copied.
    for (auto& [path, info] : byPath) {
        result.push_back(std::move(info));
    }
    return result;
}

std::vector<TKnownFolderInfo> GetKnownFolders() {
    return SelectMovableFolders(platform::ListKnownFolderRecords(), IsUserAdmin(),
                                platform::ResolveIndirectString);
}

void SortKnownFolders(std::vector<TKnownFolderInfo>& folders) {
    // Ordered as the Windows program orders them, by UTF-16 code unit: UTF-8 bytes would put
    // characters beyond U+FFFF after U+E000..U+FFFF instead of before.
    const auto units = [](const TKnownFolderInfo& folder) {
        // Both strings are converted again on every comparison; the pair orders by name and
        // compares paths only when names are equal.
        return std::pair(Utf8ToUtf16(folder.DisplayName), PathUnits(folder.CurrentPath));
    };
    // The sort is stable, so folders with equal name and path keep their earlier order.
    std::stable_sort(folders.begin(), folders.end(),
                     [&units](const auto& a, const auto& b) { return units(a) < units(b); });
}

std::string RedirectFailureText(const platform::TRedirectResult& result) {
    if (result.Success) {
        return {};
    }
    std::string text;
    // Clashes take precedence: when there are any, FailedName and ErrorText are not shown.
    if (!result.Clashes.empty()) {
        text = TranslateText("Nothing was moved: these names already exist in the new location:");
        for (const auto& name : result.Clashes) {
            text += "\r\n" + name;
        }
    } else {
        // Example: FailedName "a.txt" with ErrorText "Access denied" gives "a.txt:", a line break,
        // then the error text.
        text = result.FailedName.empty() ? result.ErrorText
                                         : result.FailedName + ":\r\n" + result.ErrorText;
    }
    for (const auto& line : result.Details) {
        text += "\r\n" + line;
    }
    return text;
}

platform::TRedirectResult RelocateKnownFolder(const TKnownFolderInfo& folder,
                                              const std::filesystem::path& target,
                                              bool moveContents, void* parentWindow) {
    auto result =
        platform::RedirectKnownFolder(folder.Definition, target, moveContents, parentWindow);
    std::string line = "Standard folder " + folder.DisplayName + ": " +
                       (moveContents ? "moving with its files from " : "moving from ") +
                       PathToUtf8(folder.CurrentPath) + " to " + PathToUtf8(target) +
                       (result.Success ? ": done" : ": failed");
    // On failure the appended text already carries the detail lines, so details are appended
    // directly only on success, and no line appears twice.
    if (!result.Success) {
        line += "\r\n" + RedirectFailureText(result);
    } else {
        for (const auto& detail : result.Details) {
            line += "\r\n" + detail;
        }
    }
    // A success is logged at All, a failure at Errors.
    LogQuietly(line, result.Success ? TLogLevel::All : TLogLevel::Errors);
    return result;
}

} // namespace korvane
