/*
 * Chooses, for each duplicate group, the copy a rule keeps and marks every other copy for removal,
 * and checks that given marks still leave one copy per group. KeptCopy scans the copies once for
 * the choice, MarkCopies turns it into one flag per copy, and KeepsACopyOfEach checks any marks
 * against the groups' shapes before they are acted on.
 */
#include "duplicates/CopyMarking.h"

#include <algorithm>
#include <filesystem>

namespace korvane {

namespace {

// Whether the path lies in the folder or below it, compared by whole names.
bool IsInFolder(const TNativeString& path, const TNativeString& folder) {
    constexpr TNativeChar kSeparator = std::filesystem::path::preferred_separator;
    // An empty folder never matches, so InFolder with no folder keeps nothing.
    if (folder.empty() || !path.starts_with(folder)) {
        return false;
    }
    // Whole names only: folder "/a/b" matches "/a/b/c" but not "/a/bc"; a folder ending in the
    // separator matches by prefix alone.
    return folder.back() == kSeparator ||
           (path.size() > folder.size() && path[folder.size()] == kSeparator);
}

// The copy the rule keeps; copies.size() when there is none to keep.
std::size_t KeptCopy(const TDuplicateGroup& group, TKeepRule rule, const TNativeString& folder) {
    const auto& copies = group.Copies;
    std::size_t kept = copies.size();
    for (std::size_t index = 0; index < copies.size(); ++index) {
        const auto modified = copies[index].State.Modified;
        switch (rule) {
        case TKeepRule::Oldest:
            // Strict comparison keeps the earliest index on equal times.
            if (kept == copies.size() || modified < copies[kept].State.Modified) {
                kept = index;
            }
            break;
        case TKeepRule::Newest:
            if (kept == copies.size() || modified > copies[kept].State.Modified) {
                kept = index;
            }
            break;
        case TKeepRule::InFolder:
            // The first copy found in the folder is kept; later ones are not.
            if (kept == copies.size() && IsInFolder(copies[index].Path, folder)) {
                kept = index;
            }
            break;
        }
    }
    return kept;
}

} // namespace

TCopyMarks MarkCopies(const std::vector<TDuplicateGroup>& groups, TKeepRule rule,
                      const TNativeString& folder) {
    TCopyMarks marks;
    marks.reserve(groups.size());
    for (const auto& group : groups) {
        const auto kept = KeptCopy(group, rule, folder);
        // Copies start marked only when one is kept; with none kept all stay false. Three copies
        // keeping index 1 give true, false, true.
        auto& groupMarks = marks.emplace_back(group.Copies.size(), kept < group.Copies.size());
        if (kept < group.Copies.size()) {
            groupMarks[kept] = false;
        }
    }
    return marks;
}

bool KeepsACopyOfEach(const std::vector<TDuplicateGroup>& groups, const TCopyMarks& marks) {
    // Marks of another shape than the groups are refused.
    if (marks.size() != groups.size()) {
        return false;
    }
    for (std::size_t group = 0; group < groups.size(); ++group) {
        const auto& groupMarks = marks[group];
        if (groupMarks.size() != groups[group].Copies.size() ||
            std::all_of(groupMarks.begin(), groupMarks.end(), [](bool marked) { return marked; })) {
            return false;
        }
    }
    return true;
}

} // namespace korvane
